// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace toolkit {

/// The outline of a dialog card: corner radius and an optional border line.
struct DialogShape
{
    qreal radius = 28.0;
    QColor lineColor; ///< no line when invalid
    qreal lineWidth = 0.0;
    QColor background = {}; ///< the theme's dialog colour when invalid
};

/// A modal dialog inside the window: a dimming barrier over the whole window that closes the
/// dialog when clicked, with the dialog card centred on it. Staying inside the window keeps
/// dialogs in window screenshots and tests. Deletes itself when closed.
class ModalDialog : public QWidget
{
    Q_OBJECT
public:
    /// A dialog over `window` (the top-level widget that it covers), not yet shown.
    explicit ModalDialog(QWidget *window);

    void setTitle(const QString &title);
    /// Takes `content` (owned) as the dialog's content.
    void setContent(QWidget *content);
    /// Adds a button to the action row; `action` runs after the dialog has closed.
    QPushButton *addAction(const QString &text, std::function<void()> action = {});
    void setShape(const DialogShape &shape);
    [[nodiscard]] const DialogShape &shape() const { return m_shape; }
    void setTitleAlignment(Qt::Alignment alignment);
    /// The space between the card's edge and its title, content and actions; 24 on every side
    /// unless set.
    void setPadding(const QMargins &padding);

    /// Shows the dialog above everything else in the window and gives it the focus.
    void open();
    /// Closes the dialog and gives the focus back to where it was before the dialog opened; the
    /// dialog deletes itself afterwards.
    void dismiss();

    [[nodiscard]] QWidget *card() const { return m_card; }

    /// The dialog in front over `window`, if one is open.
    [[nodiscard]] static ModalDialog *topDialog(const QWidget *window);

Q_SIGNALS:
    void dismissed();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCard();

    QWidget *m_card;
    QVBoxLayout *m_cardLayout;
    QLabel *m_title;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_actions;
    DialogShape m_shape;
    std::optional<QMargins> m_padding;
    QPointer<QWidget> m_focusBefore;
    bool m_dismissed = false;
};

} // namespace toolkit
