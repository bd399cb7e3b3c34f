#pragma once
// The sign-in's browser in the running program: the desktop's default web browser.

#include <QUrl>

namespace quillet::google {

// Opens an https address (or http to this machine) with QDesktopServices::openUrl;
// false for any other address or when no browser could be started.
bool openInSystemBrowser(const QUrl &url);

} // namespace quillet::google
