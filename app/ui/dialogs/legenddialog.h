// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>

class QWidget;

namespace toolkit {
class ModalDialog;
class ZoomPanView;
} // namespace toolkit

namespace nubeska {

/// The legend dialog: the legend picture stretched in a zoom-and-pan view (zoom 0.8 to 2, a new
/// zoom state at every opening) on the cream background, inside a square black outline. A
/// single click or tap on it closes it, zoomed or not; a drag pans and a pinch or the wheel
/// zooms without closing it.
class LegendDialog : public QObject
{
    Q_OBJECT
public:
    static toolkit::ModalDialog *open(QWidget *window, const QImage &legend);

    /// Movement up to this many pixels still counts as a tap.
    static constexpr qreal tapSlop = 18.0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LegendDialog(toolkit::ModalDialog *dialog, toolkit::ZoomPanView *view);

    toolkit::ModalDialog *m_dialog;
    QPointF m_pressAt;
    bool m_tapCandidate = false;
};

} // namespace nubeska
