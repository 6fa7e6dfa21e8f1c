// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecast/blendmodewidget.h"

#include "forecast/blendmodewidgetstate.h"

namespace nubeska {

// Holds the mask path, covered part and drawing settings as a value that createState copies into a
// new on-screen state object.
BlendModeWidget::BlendModeWidget(QString maskAsset, QWidget *child,
                                 QPainter::CompositionMode blendMode, double verticalAmendment)
    : m_maskAsset(std::move(maskAsset))
    , m_child(child)
    , m_blendMode(blendMode)
    , m_verticalAmendment(verticalAmendment)
{
}

BlendModeWidgetState *BlendModeWidget::createState(QWidget *parent) const
{
    auto *state = new BlendModeWidgetState(*this, parent);
    // Without this call no mask load starts and the covered part stays hidden.
    state->initState();
    return state;
}

} // namespace nubeska
