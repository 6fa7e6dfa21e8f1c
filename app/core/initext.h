// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

/// The INI text of the two settings files (the preference file and the window-place file), read
/// from bytes already in memory and written as QSettings::IniFormat reads and writes it, so each
/// file stays what earlier versions, which went through QSettings, wrote and read.
///
/// Only the top-level keys (QSettings' [General] group) are read: no file of ours has groups.
namespace nubeska::initext {

/// A top-level key as it stands in the file and as QSettings would read it.
struct Entry
{
    QByteArray key;  ///< as written (escaped)
    QByteArray text; ///< the value as written, escapes and quotes included
    /// A QString; a QStringList for an unquoted value with commas; a QByteArray for
    /// "@ByteArray(...)"; invalid for the other "@Type(...)" forms of QSettings, which no file of
    /// ours holds.
    QVariant value;
};

/// A line QSettings would refuse the file for: a group header with no closing bracket.
struct BadLine
{
    qsizetype number = 0; ///< from 1
    QByteArray text;
    /// The top-level keys that stand under it, which it takes out of the top level.
    QStringList ignoredKeys;
};

struct Document
{
    /// By key, escapes resolved; the last of a key that comes twice.
    QMap<QString, Entry> entries;
    /// A group header with no closing bracket: QSettings calls such a file malformed as soon as
    /// it reads it.
    bool malformed = false;
    QList<BadLine> badLines;
};

[[nodiscard]] Document parse(const QByteArray &text);

/// A text value's entry, escaped as QSettings writes it; `key` is plain ASCII letters.
[[nodiscard]] Entry textEntry(const QString &key, const QString &value);

/// "[General]" and a line per entry in key order: the file QSettings writes for them.
[[nodiscard]] QByteArray write(const QMap<QString, Entry> &entries);

} // namespace nubeska::initext
