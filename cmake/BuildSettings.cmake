# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Hosts and texts the application is built with. The application keeps no command line and reads
# no environment variable: a deployment sets these at configure time (see
# docs/building-and-testing.md).
set(FORECAST_BASE_URL "http://127.0.0.1:8765" CACHE STRING "Scheme and host[:port] of the forecast service")
set(CONFIG_BASE_URL "http://127.0.0.1:8765" CACHE STRING "Scheme and host[:port] of the configuration server")
set(STORE_HOST "store.example.org" CACHE STRING "Host of the store page")
set(WEB_HOST "web.example.org" CACHE STRING "Host of the web version")
set(DOWNLOAD_HOST "download.example.org" CACHE STRING "Host of the download page")
set(SUPPORT_EMAIL "support@example.org" CACHE STRING "Support e-mail address")
set(SERVICE_SITE_NAME "meteo.example.org" CACHE STRING "Name of the forecast service's site")
set(COPYRIGHT_LINE "© 2026 Nubeska developers" CACHE STRING "Copyright line of the About dialog")
set(APP_BUILD_NUMBER "1" CACHE STRING "Build number compared with the remote configuration's \"build\"")

# Facts of the application that the code, the shipped pictures and the installed files share;
# each is written here only.
set(NUBESKA_APP_ID "info.brannik.nubeska") # desktop entry, icon, AppStream id, store page
set(NUBESKA_APP_TITLE "Прогноз погоды")    # window title, desktop entry and AppStream name
set(NUBESKA_DOWNLOAD_PAGE_PATH "/nubeska/")
set(NUBESKA_DOWNLOAD_PAGE_URL "https://${DOWNLOAD_HOST}${NUBESKA_DOWNLOAD_PAGE_PATH}")
