#pragma once

// The platform's texts are French: Qt's own French translation gives the key
// names and standard buttons ("Suppr", "Annuler"), our small table the rest.

class QCoreApplication;
class QString;

namespace PlatformTexts {
void install(QCoreApplication &app);

// The key name of a virtual key code where Qt's French words it otherwise than the
// platform's key-name table; empty where Qt's own name stands.
QString keyName(int virtualKey);
} // namespace PlatformTexts
