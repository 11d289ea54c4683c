/*
 * Loads Qt's French translation into the application and supplies the key names that differ from
 * it.
 */
#include "platform/desktop/PlatformTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace PlatformTexts {

void install(QCoreApplication &app)
{
    // The application owns the translator, which must outlive its installation; if loading fails,
    // it is not installed.
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

QString keyName(int virtualKey)
{
    // Qt's French calls the Return key "Retour" and Backspace "Effacement".
    switch (virtualKey) {
    case 8: return QStringLiteral("Retour arrière");
    case 13: return QStringLiteral("Entrée");
    default: return {};
    }
}

} // namespace PlatformTexts
