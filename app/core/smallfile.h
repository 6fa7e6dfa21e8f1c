// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace nubeska {

/// What readSmallFile() found at a path.
struct SmallFileRead
{
    enum class Outcome
    {
        Read,    ///< a regular file within the bound: `bytes` holds it
        Missing, ///< nothing at the path (or a folder on the way is missing)
        Refused, ///< something that is no small regular file of ours: a symbolic link, a FIFO,
                 ///< a folder, a device, a socket, a file over the bound or one we may not read
        Failed,  ///< the system failed us (out of descriptors, an input/output error)
    };

    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    QString why; ///< why there are no bytes, for a log line; empty when read

    [[nodiscard]] bool isRead() const { return outcome == Outcome::Read; }
};

/// The bytes of the regular file at `path` when it holds at most `maxBytes`. The file is opened
/// first, without following a symbolic link and without waiting (a FIFO with no writer, a
/// device), and then the open file itself is looked at, so nothing put in its place in between
/// is read; at most `maxBytes` + 1 bytes are ever read, whatever the file claims or grows to.
[[nodiscard]] SmallFileRead readSmallFile(const QString &path, qint64 maxBytes);

/// What replaceSmallFile() did.
struct SmallFileWrite
{
    enum class Outcome
    {
        Written,  ///< the new file is in place
        NotOurs,  ///< something that is no regular file of ours is at the path: left alone
        ReadOnly, ///< a regular file the user made read-only: left alone
        Failed,   ///< the system failed us (no permission in the folder, no space, an error)
    };

    Outcome outcome = Outcome::Written;
    int error = 0; ///< the system's error number of a failure
    QString why;   ///< why nothing was written, for a log line; empty when written

    [[nodiscard]] bool isWritten() const { return outcome == Outcome::Written; }
};

/// Puts `contents` in place of `path` by renaming a new file (readable by the user alone) over
/// it: a reader never sees half a file, and a symbolic link at `path` is replaced itself instead
/// of having its target overwritten. A regular file is replaced whatever its size, unless the
/// user took its write permission away; anything else at `path` (a FIFO, a folder, a device) is
/// not ours and is left alone. The folder is made when missing. Nothing half-written is left
/// behind when the write fails.
SmallFileWrite replaceSmallFile(const QString &path, const QByteArray &contents);

} // namespace nubeska
