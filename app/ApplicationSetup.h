#pragma once

// Application-wide options set once at start-up: names, platform texts, the
// tool-tip delay and the picture kinds the loader knows.

class QApplication;

namespace ApplicationSetup {
void prepare(QApplication &app);
}
