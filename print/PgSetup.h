#pragma once

// The page setup component: runs the platform layer's page-setup dialog modally, seeded with
// the current printer and with the paper size and margins kept from its last
// confirmed run. Confirmed, it makes the chosen printer, paper and orientation
// current in the printer service and keeps what the dialog returned. Its events
// can take over the dialog's printer button and the painting of the page sample.
//
// Sizes and margins keep the dialog's units: hundredths of a millimetre under
// pmMillimeters, thousandths of an inch under pmInches.

#include "platform/dialogs/PageSetupDlg.h"
#include "platform/dialogs/TCommonDialog.h"

#include <QMarginsF>
#include <QPainter>
#include <QRect>
#include <functional>
#include <initializer_list>

class Printers;
class QWidget;

enum TPageSetupOption {
    poDefaultMinMargins,
    poDisableMargins,
    poDisableOrientation,
    poDisablePagePainting,
    poDisablePaper,
    poDisablePrinter,
    poNoWarning,
    poShowHelp,
};

// A set of TPageSetupOption, one bit per member in declaration order.
class TPageSetupOptions {
public:
    constexpr TPageSetupOptions() = default;
    constexpr TPageSetupOptions(std::initializer_list<TPageSetupOption> members)
    {
        for (TPageSetupOption member : members)
            m_bits |= 1u << member;
    }
    static constexpr TPageSetupOptions fromBits(quint32 bits)
    {
        TPageSetupOptions options;
        options.m_bits = bits;
        return options;
    }
    constexpr bool contains(TPageSetupOption member) const { return m_bits & (1u << member); }
    constexpr quint32 bits() const { return m_bits; }
    bool operator==(const TPageSetupOptions &) const = default;

private:
    quint32 m_bits = 0;
};

enum TPSMeasurements { pmMillimeters, pmInches };

enum class TPSPaperType { Paper, Envelope };
enum class TPSPaperOrientation { Portrait, Landscape };
enum class TPSPrinterType { LinePrinter, PagePrinter };
enum class TPSPaintWhat { FullPage, MinimumMargins, Margins, GreekText, EnvelopeStamp, ReturnAddress };

class TPageSetupDialog;

// The dialog's window, as the events receive it.
using TPSDialogWindow = QWidget *;
using TPSPrinterEvent = std::function<void(TPageSetupDialog *Sender, TPSDialogWindow Wnd)>;
using TPSInitPaintPageEvent
    = std::function<bool(TPageSetupDialog *Sender, qint16 PaperSize, TPSPaperType PaperType,
        TPSPaperOrientation PaperOrientation, TPSPrinterType PrinterType, PageSetupDlg::Record *pSetupData)>;
using TPSPaintPageEvent = std::function<bool(
    TPageSetupDialog *Sender, TPSPaintWhat PaintWhat, QPainter &Canvas, const QRect &Rect)>;

class TPageSetupDialog : public TCommonDialog {
    Q_OBJECT
public:
    // Runs over the printers of `printers`, whose current printer it proposes and sets.
    explicit TPageSetupDialog(Printers &printers, QObject *owner = nullptr);

    TPageSetupOptions Options {poDefaultMinMargins, poShowHelp};
    TPSMeasurements Measurements = pmInches;
    TPSPrinterEvent OnPrinter;
    TPSInitPaintPageEvent OnInitPaintPage;
    TPSPaintPageEvent OnPaintPage;

    // Kept from one confirmed run to the next.
    qint32 CustomData = 0;
    PageSetupDlg::PointL PaperExtent;
    PageSetupDlg::RectL MinMargins;
    PageSetupDlg::RectL Margins {1000, 1000, 1000, 1000};

    // Margins in millimetres, whichever unit Measurements exchanges them in.
    QMarginsF marginsMillimetres() const;

    // Calls OnPrinter and returns true when it is assigned; false otherwise.
    virtual bool HandlePrinterButton(TPSDialogWindow Wnd);
    // Runs the dialog; true when the user confirmed.
    virtual bool Execute();

    // The record the dialog is run with: flags, hooks, printer and the kept values.
    PageSetupDlg::Record buildRecord() const;

    // The dialog's hook: its setup hook and its page-paint hook.
    static qintptr PageSetupHook(QWidget *Wnd, unsigned Msg, quintptr WParam, qintptr LParam);
    // Centres the window horizontally on the screen, at one third of the free height.
    static void CenterDialog(QWidget *Wnd);

    // The instance whose dialog is open, or none; and its Ctl3D, for the hook.
    static TPageSetupDialog *ActivePageSetupDialog;
    static bool PageSetupCtl3D;

private:
    static qintptr DefaultHook(QWidget *Wnd, unsigned Msg);

    Printers &m_printers;
};
