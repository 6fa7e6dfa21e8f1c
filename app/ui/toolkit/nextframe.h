#pragma once

#include <functional>

class QWidget;

namespace toolkit {

/// Runs `callback` once, in the turn after `widget` has next been painted.
void afterNextFrame(QWidget *widget, std::function<void()> callback);

} // namespace toolkit
