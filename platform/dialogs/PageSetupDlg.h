#pragma once

// The page-setup dialog: a modal dialog that shows a printer with its
// printer button, the paper, the orientation, the four margins in the unit the
// caller chose and a painted sample of the page. The caller exchanges a record
// with it and may watch it through a hook that receives the dialog's messages:
// its opening and closing, the printer button's click and each step of
// painting the sample, so that the caller can take over the printer button or
// paint parts of the sample itself.

#include "platform/printers/Printers.h"

#include <QtGlobal>
#include <functional>
#include <optional>

class QWidget;

namespace PageSetupDlg {

// Flags of the record.
enum : quint32 {
    PSD_DEFAULTMINMARGINS = 0x0,
    PSD_MINMARGINS = 0x1,
    PSD_MARGINS = 0x2,
    PSD_INTHOUSANDTHSOFINCHES = 0x4,
    PSD_INHUNDREDTHSOFMILLIMETERS = 0x8,
    PSD_DISABLEMARGINS = 0x10,
    PSD_DISABLEPRINTER = 0x20,
    PSD_NOWARNING = 0x80,
    PSD_DISABLEORIENTATION = 0x100,
    PSD_DISABLEPAPER = 0x200,
    PSD_SHOWHELP = 0x800,
    PSD_ENABLEPAGESETUPHOOK = 0x2000,
    PSD_ENABLEPAGEPAINTHOOK = 0x40000,
    PSD_DISABLEPAGEPAINTING = 0x80000,
};

// Messages a hook receives.
enum : unsigned {
    WM_DESTROY = 0x0002,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_PSD_PAGESETUPDLG = 0x0400, // wParam: paper code | sample flags << 16; lParam: the record
    WM_PSD_FULLPAGERECT = 0x0401, // wParam: the QPainter; lParam: the part's RectL, in its coordinates
    WM_PSD_MINMARGINRECT = 0x0402,
    WM_PSD_MARGINRECT = 0x0403,
    WM_PSD_GREEKTEXTRECT = 0x0404,
    WM_PSD_ENVSTAMPRECT = 0x0405,
    WM_PSD_YAFULLPAGERECT = 0x0406,
};

// The printer button: its control number, as WM_COMMAND's wParam with a click (notification 0).
constexpr quintptr PrinterButton = 1026;

// Bits of WM_PSD_PAGESETUPDLG's sample flags.
enum : quint16 { SamplePagePrinter = 0x2, SamplePortrait = 0x4, SampleEnvelope = 0x8 };

struct PointL {
    qint32 x = 0;
    qint32 y = 0;
    bool operator==(const PointL &) const = default;
};

struct RectL {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    bool operator==(const RectL &) const = default;
};

// A hook's answer: nonzero means the hook handled the message.
using Hook = std::function<qintptr(QWidget *dialog, unsigned message, quintptr wParam, qintptr lParam)>;

struct Record {
    QWidget *owner = nullptr;
    quint32 Flags = 0;
    // The printer and its settings to propose, and the one chosen on return. Without one the dialog
    // starts from the printer service's current printer.
    std::optional<PrinterSelection> printer;
    qint32 lCustData = 0;
    PointL ptPaperSize;
    RectL rtMinMargin;
    RectL rtMargin;
    Hook lpfnPageSetupHook;
    Hook lpfnPagePaintHook;
};

// Runs the dialog modally over the printers of `printers`. True when the user confirmed; the
// record then holds the printer, the paper size (oriented), the printer's minimum margins and the
// margins, in the record's unit.
bool run(Printers &printers, Record &record);

// The unit of the record's sizes: hundredths of a millimetre, or thousandths of an inch.
bool inMillimetres(quint32 flags);

} // namespace PageSetupDlg
