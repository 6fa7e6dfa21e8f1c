// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QWidget;

namespace toolkit {

/// Runs `callback` once, in the turn after `widget` has next been painted.
void afterNextFrame(QWidget *widget, std::function<void()> callback);

} // namespace toolkit
