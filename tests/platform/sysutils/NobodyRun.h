#pragma once

// Root ignores folder permissions and CI runs as root: the permission cases of the
// host suites run once more in a copy of the test binary started as "nobody".

#include "tests/platform/sysutils/NonRootRun.h"

namespace NobodyRun {

// Runs the test functions `functions` of this binary as nobody, with a TMPDIR nobody owns,
// and fails the calling test with the child's output unless they pass.
inline void verifyAsNobody(const QStringList &functions)
{
    int exitCode = -1;
    const QString output = NonRootRun::run(functions, exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("SKIP")), qPrintable(output));
}

} // namespace NobodyRun
