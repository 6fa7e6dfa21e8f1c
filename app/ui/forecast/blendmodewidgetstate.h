// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "forecast/blendmodepainter.h"
#include "forecast/blendmodewidget.h"
#include "forecast/maskpicture.h"

#include <QFuture>
#include <QImage>
#include <QWidget>

#include <optional>

namespace nubeska {

/// The mask overlay on the screen. Its set-up loads the mask picture once, asynchronously, and
/// copies the amendment once; until the picture has arrived the overlay shows nothing, not even
/// the part it covers. A mask that cannot be read or decoded keeps it that way, silently. Then
/// it shows the covered part filling it, with a BlendModePainter drawing the mask over it.
class BlendModeWidgetState : public QWidget
{
    Q_OBJECT
public:
    explicit BlendModeWidgetState(BlendModeWidget widget, QWidget *parent = nullptr);

    /// The pending load of the mask; unset until set-up, then set once.
    QFuture<MaskPicture> _future;
    /// The amendment of the overlay this state was set up for.
    double verticalAmendment = 0.0;

    /// The set-up, once: copies the amendment and starts the mask load.
    void initState();

    /// The overlay's values as the latest build gave them. A new covered part is shown; the mask
    /// and the amendment stay those of the set-up.
    [[nodiscard]] const BlendModeWidget &widget() const { return m_widget; }
    void setWidget(BlendModeWidget widget);

    /// Reads the asset at `path` and decodes it, each in a later turn. Fails when the asset cannot
    /// be read or is not a picture.
    [[nodiscard]] QFuture<MaskPicture> loadImage(const QString &path);

    /// The mask has arrived and the overlay shows its content.
    [[nodiscard]] bool isMaskReady() const { return m_painter.has_value(); }
    /// The painter of the last build; none before the mask has arrived.
    [[nodiscard]] const std::optional<BlendModePainter> &painter() const { return m_painter; }

Q_SIGNALS:
    /// The mask has arrived and is shown.
    void maskReady();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Foreground;

    void build();

    BlendModeWidget m_widget;
    QPointer<QWidget> m_child;
    Foreground *m_foreground;
    std::optional<BlendModePainter> m_painter;
};

} // namespace nubeska
