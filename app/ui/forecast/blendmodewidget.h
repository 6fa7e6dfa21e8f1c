// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPainter>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace nubeska {

class BlendModeWidgetState;

/// The mask overlay as a build describes it: a mask picture from the assets laid over another
/// screen part. Fixed once made; what stands on the screen is its state object.
class BlendModeWidget
{
public:
    /// `maskAsset` is an asset path such as "assets/images/transp_mask.png"; `child` is the part
    /// to cover, handed over to the state that shows it.
    BlendModeWidget(QString maskAsset, QWidget *child, QPainter::CompositionMode blendMode,
                    double verticalAmendment);

    [[nodiscard]] const QString &maskAsset() const { return m_maskAsset; }
    [[nodiscard]] QWidget *child() const { return m_child; }
    [[nodiscard]] QPainter::CompositionMode blendMode() const { return m_blendMode; }
    [[nodiscard]] double verticalAmendment() const { return m_verticalAmendment; }

    /// The state object that shows this overlay, set up at once: it copies the amendment and
    /// starts loading the mask.
    [[nodiscard]] BlendModeWidgetState *createState(QWidget *parent = nullptr) const;

private:
    QString m_maskAsset;
    QPointer<QWidget> m_child;
    QPainter::CompositionMode m_blendMode;
    double m_verticalAmendment;
};

} // namespace nubeska
