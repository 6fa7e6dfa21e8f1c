// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/buildsettings.h"
#include "core/httpclient.h"
#include "home/myhomepagestate.h"

#include <QWidget>

namespace nubeska {

class MyHomePage;

/// The application frame: title, theme and the home page. Building it starts the two background
/// loads of the run: the remote configuration and the city list.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString configBaseUrl; ///< empty: the build setting
        QString citiesFile;    ///< empty: the shipped city list
        HomeServices home;
    };

    static inline const QString title = QString::fromUtf8(buildsettings::appTitle);

    explicit MyApp(Options options = {}, QWidget *parent = nullptr);
    /// Cancels the fetches of its own still under way before anything they would touch goes.
    ~MyApp() override;

    [[nodiscard]] MyHomePage *homePage() const { return m_home; }

Q_SIGNALS:
    void firstFrameReleased();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadRemoteConfiguration(const QString &baseUrl);

    MyHomePage *m_home;
    /// The configuration fetch: cancelled when the frame goes, so none of its continuations
    /// runs during teardown.
    RequestGroup m_requests;
};

} // namespace nubeska
