// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace nubeska {

/// One running instance per user: two would write the same settings and preference files. The
/// first start listens on a local socket in the runtime directory; a later start finds it there,
/// asks the running instance to come to the front and ends. A socket left behind by a process
/// that died answers nobody, and the next start takes it over.
///
/// Only processes of the same user reach the socket (the runtime directory and the socket are
/// the user's alone), and all a peer can ask is that the window come to the front.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    /// $XDG_RUNTIME_DIR/<application id>-<user id>.socket (Qt's runtime location, which has its
    /// own fallback when the variable is unset).
    [[nodiscard]] static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Whether this process is to run: true when it now holds the socket (nobody held it, or
    /// only a stale one was there) and also when neither answer is to be had (an unusable
    /// runtime directory does not keep the application from starting); false when a running
    /// instance answered and was asked to come to the front.
    [[nodiscard]] bool claim();

    /// Whether this process listens for later starts.
    [[nodiscard]] bool isListening() const;

    /// Brings `window` to the front whenever a later start asks for it.
    void raiseOnRequest(QWidget *window);

    /// Shows a shown `window` unminimised, raised and active.
    static void bringToFront(QWidget *window);

Q_SIGNALS:
    /// A later start asked for the running window.
    void activationRequested();

private:
    [[nodiscard]] bool askRunningInstance() const;
    void serve(QLocalSocket *peer);

    QString m_path;
    QLocalServer *m_server = nullptr;
};

} // namespace nubeska
