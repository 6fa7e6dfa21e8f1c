// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The preference store: any file contents read as the store, and any text decoded as the
// favourites list, without a crash, and with only values of the right type and length.

#include "core/preferencesstore.h"
#include "fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace nubeska;

namespace {

/// Removed with its files when the program ends.
QTemporaryDir *folder()
{
    static QTemporaryDir dir;
    return &dir;
}

void checkText(const std::optional<QString> &text)
{
    if (text)
        FUZZ_CHECK(text->size() <= PreferencesStore::maxTextLength);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApplication();
    FUZZ_CHECK(folder()->isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzsupport::bytes(data, size);

    // The favourites text as stored.
    if (const auto ids = PreferencesStore::decodeFavorites(QString::fromUtf8(input)))
        FUZZ_CHECK(PreferencesStore::decodeFavorites(PreferencesStore::encodeFavorites(*ids)) ==
                   ids);

    // The whole file. A new name each time: the settings layer caches files by name.
    static int count = 0;
    const QString path = folder()->filePath(QStringLiteral("store%1.conf").arg(count++));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(input) == input.size());
    }
    const StoredPreferences stored = PreferencesStore(path).read();
    checkText(stored.city);
    checkText(stored.row);
    checkText(stored.col);
    const QStringList keys{QStringLiteral("id"),  QStringLiteral("city"),
                           QStringLiteral("row"), QStringLiteral("col"),
                           QStringLiteral("adv"), QStringLiteral("favorites")};
    for (const QString &key : stored.invalidKeys)
        FUZZ_CHECK(keys.contains(key), key);
    (void)PreferencesStore::loadLogMessage(stored);
    QFile::remove(path);
    return 0;
}
