#include "platform/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

void UseDesktopLanguageForToolkit() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // QLocale() follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG, the way the desktop chose them.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace platform
