// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace toolkit {

/// The frame of a screen: a body filling it, a layer of floating widgets above the body, and a
/// transient notice along the bottom edge above both.
class Scaffold : public QWidget
{
    Q_OBJECT
public:
    explicit Scaffold(QWidget *parent = nullptr);

    /// Takes `body` (owned) as the content filling the frame; the previous body is deleted.
    void setBody(QWidget *body);
    [[nodiscard]] QWidget *body() const { return m_body; }

    /// The layer for floating buttons: children placed by their own geometry, above the body.
    /// Only its children take input; the rest of the layer lets clicks through to the body.
    [[nodiscard]] QWidget *floatingLayer() const { return m_floating; }

    /// Shows `text` at the bottom, full width, for `durationMs`; replaces a notice on screen.
    void showNotice(const QString &text, int durationMs = 4000);
    /// The same with a button at the notice's end: pressed, it hides the notice and calls `act`.
    /// The button takes the keyboard focus, so that Enter or Space reaches it at once.
    void showNotice(const QString &text, int durationMs, const QString &actionText,
                    std::function<void()> act);
    /// The button of the notice on screen, if it has one.
    [[nodiscard]] QPushButton *noticeAction() const;
    [[nodiscard]] bool isNoticeVisible() const;
    [[nodiscard]] QString noticeText() const;

    /// Keeps `floating`, a widget of the floating layer at the bottom, clear of the notice: while
    /// a notice shows, it stands higher by the notice's height, and it comes back when the notice
    /// goes.
    void liftAboveNotice(QWidget *floating);
    /// How far the widgets kept clear of the notice stand higher now.
    [[nodiscard]] int noticeLift() const { return m_lift; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutChildren();
    void hideNotice();
    void updateFloatingMask();
    void setLift(int lift);

    QPointer<QWidget> m_body;
    QWidget *m_floating;
    QLabel *m_notice;
    QPushButton *m_noticeAction;
    std::function<void()> m_act;
    QTimer *m_noticeTimer;
    QList<QPointer<QWidget>> m_lifted;
    int m_lift = 0;
};

} // namespace toolkit
