#include "app/ApplicationSetup.h"

#include "platform/desktop/PlatformTexts.h"

#include <QApplication>
#include <QProxyStyle>

namespace {

// Tool tips show after half a second.
class ToolTipDelayStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace ApplicationSetup {

void prepare(QApplication &app)
{
    // The window class (WM_CLASS) and the desktop entry are "brindlewick".
    QApplication::setApplicationName(QStringLiteral("brindlewick"));
    QApplication::setDesktopFileName(QStringLiteral("brindlewick"));
    QApplication::setStyle(new ToolTipDelayStyle);
    PlatformTexts::install(app);
}

} // namespace ApplicationSetup
