// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QScrollArea>

namespace toolkit {

/// A vertical scroll view over one content widget, with a scroll bar that stays visible, thumb
/// included, whenever the content is taller than the view (no fading in and out). Its size hint
/// is the content's whole size, so a dialog grows with its content until the window limits it
/// and only then scrolls. A control inside that takes the focus is scrolled into view.
class ScrollView : public QScrollArea
{
    Q_OBJECT
public:
    /// Takes `content` (owned); it is laid out at the view's width.
    explicit ScrollView(QWidget *content, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    /// The content's height at that width, when the content's height depends on its width.
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
};

} // namespace toolkit
