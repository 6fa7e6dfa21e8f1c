// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace nubeska {

/// The platform facilities the application uses, checked once at start: package information,
/// per-user folders, the preference store and the opening of URIs.
class PlatformFacilities
{
public:
    /// Registers each facility; one that fails writes a console line naming it and the error,
    /// and the start goes on without it. Returns how many registrations failed.
    static int registerAll();

    [[nodiscard]] static std::optional<QString> registerPackageInfo();
    [[nodiscard]] static std::optional<QString> registerUserFolders();
    [[nodiscard]] static std::optional<QString> registerPreferenceStore();
    [[nodiscard]] static std::optional<QString> registerUriOpener();
};

} // namespace nubeska
