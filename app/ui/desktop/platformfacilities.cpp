// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/platformfacilities.h"

#include "core/buildsettings.h"
#include "core/preferencesstore.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace nubeska {

namespace {

void reportFailure(const char *facility, const QString &error)
{
    // Written before the log is of any use, so without a time stamp.
    std::fprintf(stderr, "Failed to register %s: %s\n", facility, qUtf8Printable(error));
    std::fflush(stderr);
}

} // namespace

// As with the other three checks, an empty optional means success and a value is the error text to
// report.
std::optional<QString> PlatformFacilities::registerPackageInfo()
{
    if (QString::fromUtf8(buildsettings::appVersion).isEmpty())
        return QStringLiteral("no version was compiled in");
    return std::nullopt;
}

std::optional<QString> PlatformFacilities::registerUserFolders()
{
    // This is the configuration folder that the user's applications share, not one of this
    // application's own.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QStringLiteral("no per-user configuration folder");
    // mkpath also succeeds when the folder exists already, so only a folder that really cannot be
    // made is reported.
    if (!QDir().mkpath(config))
        return QStringLiteral("cannot create %1").arg(config);
    return std::nullopt;
}

std::optional<QString> PlatformFacilities::registerPreferenceStore()
{
    // The store made here lasts only for this question; its own problem text is handed on
    // unchanged.
    return PreferencesStore().startupProblem();
}

std::optional<QString> PlatformFacilities::registerUriOpener()
{
    return std::nullopt; // the desktop services of the toolkit need no set-up
}

int PlatformFacilities::registerAll()
{
    // A failure does not end the sequence: if the version is empty and the folder cannot be made,
    // both are reported and counted, and the preference store is still tried.
    int failures = 0;
    const auto check = [&failures](const char *facility, const std::optional<QString> &error) {
        if (error) {
            reportFailure(facility, *error);
            ++failures;
        }
    };
    check("package information", registerPackageInfo());
    check("per-user folders", registerUserFolders());
    check("preference store", registerPreferenceStore());
    check("URI opener", registerUriOpener());
    return failures;
}

} // namespace nubeska
