// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "utils/textrun.h"

#include <QString>
#include <QWidget>

#include <optional>

class QTextDocument;

namespace quick_text {

/// A text element showing a string written in the inline markup of Parser: bold, italic,
/// underlined, struck-through and coloured stretches, and links that open in the system
/// handler when clicked.
///
/// The base style comes from where the element stands: its palette's text colour (foreground
/// role; no colour counts as black) and its font. Every build parses the text again; a build
/// follows every change of text, alignment, font, palette or layout direction. The text wraps
/// at the available width (height for width), is not scaled, and is clipped to the element.
/// Lines align to the start of the reading direction unless an alignment is set.
class QuickText : public QWidget
{
    Q_OBJECT

public:
    explicit QuickText(QWidget *parent = nullptr);
    explicit QuickText(const QString &text, QWidget *parent = nullptr);
    ~QuickText() override;

    [[nodiscard]] QString text() const { return m_text; }
    /// The text as read, without its markup: what a screen reader is to say.
    [[nodiscard]] QString plainText() const;
    void setText(const QString &text);

    /// The horizontal alignment, or nothing for "start of the reading direction".
    [[nodiscard]] std::optional<Qt::Alignment> alignment() const { return m_alignment; }
    /// Only the horizontal part of \a alignment counts.
    void setAlignment(Qt::Alignment alignment);
    void resetAlignment();

    /// The base style where this element stands now.
    [[nodiscard]] TextStyle baseStyle() const;

    /// The root run of the last build.
    [[nodiscard]] const TextRun &rootRun() const { return m_root; }

    /// The link target of the link run under \a pos (widget coordinates), or an empty text.
    [[nodiscard]] QString linkAt(const QPoint &pos) const;

    /// The laid-out document as shown, at the width of contentsRect() (read-only; for tests and
    /// measurements). Its origin is the top left of contentsRect().
    [[nodiscard]] const QTextDocument *document() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void build();
    void fill(QTextDocument *document) const;
    void updateCursorAt(const QPoint &pos);
    [[nodiscard]] QSizeF measuredSize(qreal textWidth) const;
    void syncTextWidth() const;

    QString m_text;
    std::optional<Qt::Alignment> m_alignment;
    TextRun m_root;
    QString m_pressedLink;
    QTextDocument *m_document = nullptr; // as shown, at the width of contentsRect()
    QTextDocument *m_measure = nullptr;  // same content, laid out at widths asked by layouts
};

} // namespace quick_text
