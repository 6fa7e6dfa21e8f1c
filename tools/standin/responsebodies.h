// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

namespace standin {

// Bodies of the stand-in's answers that do not depend on the request.

// A small HTML page for an error status, e.g. "404 Not Found".
[[nodiscard]] QByteArray errorPage(int status, const QByteArray &detail);

// An HTML page of the kind a service sends in place of the expected content (a notice, a login
// wall); status 200, text/html.
[[nodiscard]] QByteArray htmlNotice();

// A valid PNG of a few hundred bytes whose header claims 30000 x 30000 pixels.
[[nodiscard]] QByteArray hugePicture();

// Reason phrase for a status line: "Not Found", "Internal Server Error", ...
[[nodiscard]] QByteArray reasonPhrase(int status);

} // namespace standin
