/*
 * Hands an address to the desktop browser only when AppSettings::isAllowedBaseUrl accepts it.
 */
#include "systembrowser.h"

#include "appsettings.h"

#include <QDesktopServices>

namespace quillet::google {

bool openInSystemBrowser(const QUrl &url)
{
    return AppSettings::isAllowedBaseUrl(url) && QDesktopServices::openUrl(url);
}

} // namespace quillet::google
