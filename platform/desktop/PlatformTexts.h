#pragma once

// The platform's texts are French: Qt's own French translation gives the key
// names and standard buttons ("Suppr", "Annuler"), our small table the rest.

class QCoreApplication;

namespace PlatformTexts {
void install(QCoreApplication &app);
}
