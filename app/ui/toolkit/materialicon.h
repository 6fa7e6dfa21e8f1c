// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace toolkit {

/// A Material Design icon by name, drawn from its outlines and tinted. The build records each
/// icon's SVG as a picture of its outlines (a 24-unit square); drawing it needs no SVG engine.
struct MaterialIcon
{
    QString name;
    int size = 24;
    QColor color;

    /// ":/assets/icons/filled/star.pic" for "star", ".../outlined/<base>.pic" for names ending in
    /// "_outlined", and the outlined "info" for "info_outline".
    [[nodiscard]] static QString resourcePath(const QString &name);
    /// The icon at `size` logical pixels and `devicePixelRatio`; a null pixmap for unknown names.
    [[nodiscard]] QPixmap pixmap(qreal devicePixelRatio = 1.0) const;
};

/// A widget that shows one icon at its size.
class IconView : public QWidget
{
    Q_OBJECT
public:
    explicit IconView(MaterialIcon icon, QWidget *parent = nullptr);
    void setIcon(MaterialIcon icon);
    [[nodiscard]] const MaterialIcon &icon() const { return m_icon; }
    [[nodiscard]] QSize sizeHint() const override { return {m_icon.size, m_icon.size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MaterialIcon m_icon;
};

} // namespace toolkit
