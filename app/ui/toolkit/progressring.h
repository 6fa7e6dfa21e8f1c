// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace toolkit {

/// An indeterminate circular progress indicator (stroke 4), turning while it is visible.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *m_spin;
};

} // namespace toolkit
