#pragma once

// The print preview window: the marked pane picture on a white page that stands
// for the printer's printable area at one fifth of its device pixels, a scale set
// by trackbar, buttons and keys, the page setup and the print of the picture at
// its pixel size times the scale, or filling the page inside the page setup's
// margins, centred, at the scale the "F" key sets.
//
// The page image is drawn from a copy of the picture reduced once to the page's
// scale, so that each change of scale redraws quickly whatever the picture's size.

#include <QDialog>
#include <QImage>

class QLabel;
class QPainter;
class QScrollArea;
class QSlider;
class QToolButton;
class DecodePool;
class JobProgress;
class JobRunner;
class JobWork;
class Printers;
class TGraphic;
class Pane;
class TPageSetupDialog;
class TPrintDialog;

// The page: shows the page image at its own size; clicks on it do not reach the scroll box.
class TPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPage(QWidget *parent = nullptr);
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    void setPageSize(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    // The preview of whichever of the pictures of `first` and `second` is marked for print, printed
    // through `printers`, a dialog of `owner`; all four outlive it. A large picture is reduced for
    // the page in `decodes`, which outlives the window.
    TPreviewForm(
        Printers &printers, DecodePool &decodes, const Pane &first, const Pane &second, QWidget &owner);
    ~TPreviewForm() override;

    // The window's job runner: the page is then drawn and handed to the printer as a job. Without
    // one the print runs in place.
    void setJobs(JobRunner *jobs) { m_jobs = jobs; }

    // The factor applied to the picture's pixel size.
    double Scale = 0;

    QWidget *Panel1 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QToolButton *ScaleMinusButton = nullptr;
    QToolButton *ScalePlusButton = nullptr;
    QLabel *Label1 = nullptr;
    QToolButton *PrintButton = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    TPreviewPage *Image1 = nullptr;
    TPrintDialog *PrintDialog1 = nullptr;
    TPageSetupDialog *PageSetupDialog1 = nullptr;

    // Sizes the page from the current printer, writes the scale and draws the page.
    void PreparePreview();
    // Redraws the page from Scale and the marked picture.
    void DrawPreview();
    // Writes the scale into Label1.
    void ShowScale();
    // The current printer's entry in the printer list; empty when there is none.
    QString CurrentPrinterName() const;
    // Sets the trackbar's position without raising its change event.
    void setTrackBarPosition(int position);

    // Sets the scale at which the marked picture fills the printable area inside the page setup's
    // margins, keeping its proportions, and shows it there, centred. A print at that scale centres
    // it within the margins of the page it goes to. Nothing without a picture; EPrinter when the
    // margins leave no room; refused while a job runs, as the printer service may be its own.
    void FitToPage();
    // Whether the scale is still the one FitToPage set.
    bool fitsPage() const { return m_fitted && Scale == m_fittedScale; }
    // Where a picture of `width` x `height` pixels lies when it fills `area` keeping its proportions,
    // centred in it; `scale` receives the factor that gives that size.
    static QRect fittedRect(int width, int height, const QRect &area, double &scale);
    // The current printer's printable area inside the page setup's margins, in device pixels from
    // the printable area's top-left corner.
    QRect marginArea() const;

    void ScalePlusButtonClick();
    void ScaleMinusButtonClick();
    void TrackBar1Change();
    void FormKeyPress(QChar key);
    void FormActivate();
    void SpeedButton1Click();
    void PrintButtonClick();
    void ScrollBox1Click();

    // The scale as Label1 shows it: two significant digits, `decimalSeparator` between the integer
    // and the fraction, scientific notation from 100 on.
    static QString scaleText(double scale, QChar decimalSeparator);
    // Where the marked picture lies at `scale`: on the page (`divisor` 5) or on paper (1).
    static QRect pictureRect(int width, int height, double scale, int divisor);
    // The pane whose picture the preview shows and prints: the one marked for print.
    const Pane *markedImage() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    const QImage &reducedCopy(const TGraphic &graphic);
    void reduceElsewhere(const TGraphic &graphic, QSize size);
    void takeReduced(quint64 ticket, const QImage &copy);
    void printPicture(const TGraphic &graphic, const QRect &target);
    void runPrint(JobWork work);
    void setControlsEnabled(bool enabled);
    void scaleChosen() { m_fitted = false; }

    Printers &m_printers;
    DecodePool &m_decodes;
    JobRunner *m_jobs = nullptr;
    const Pane *m_pane1;
    const Pane *m_pane2;
    // The marked picture reduced to the page's scale, and what it was made from; a JPEG picture's
    // copy is made on a worker thread, and only the one last asked for is taken.
    QImage m_reduced;
    quint64 m_reduceTicket = 0;
    bool m_reducing = false;
    const TGraphic *m_reducedFrom = nullptr;
    QSize m_reducedFromSize;
    // The scale FitToPage set, and where the picture then lies on paper; kept until another scale
    // is chosen or another picture shown.
    bool m_fitted = false;
    double m_fittedScale = 0;
    QRect m_fittedTarget;
};
