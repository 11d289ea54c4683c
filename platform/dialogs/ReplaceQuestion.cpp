/*
 * Gathers what can be shown of two files that share a name, then asks the user which of them to
 * keep. describe() fills a Side from the file's status and a small decoded picture and touches no
 * widget; ask() builds the dialog from two such sides, runs it and returns choice(). A button's
 * click goes through answer(), which stores its meaning and accepts the dialog. An accepted dialog
 * therefore holds a real answer, while a rejected one counts as a skip.
 */
#include "platform/dialogs/ReplaceQuestion.h"

#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <sys/stat.h>

namespace {

// Where a picture of `natural` pixels is drawn in the square: a larger one scaled down to fit,
// keeping its proportions, a smaller one at its own size, as a pane's frame shows them; centred.
QRect placeIn(QSize natural, int side)
{
    // In a square of 160, 4000 x 3000 becomes 160 x 120 at (0, 20), and 100 x 50 keeps its size at
    // (30, 55). A very flat picture would lose a side to rounding: 10000 x 20 scales to 160 x 0,
    // which expandedTo() makes 160 x 1.
    QSize shown = natural;
    if (shown.width() > side || shown.height() > side)
        shown = natural.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
    return QRect(QPoint((side - shown.width()) / 2, (side - shown.height()) / 2), shown);
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderOf(const QString &path)
{
    // A last slash at 0 means a file in the root, whose folder is "/" and not the empty text that
    // left(0) would give.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

ReplaceQuestion::Side ReplaceQuestion::describe(const QString &path)
{
    Side side;
    side.path = path;
    struct stat status { };
    // When stat() fails, bytes stays -1 and the date invalid, which sideBox() shows as unknown;
    // the picture is tried all the same. Symbolic links are followed, so the size and date are the
    // target's.
    if (::stat(FileNames::encode(path).constData(), &status) == 0) {
        side.bytes = qint64(status.st_size);
        side.modified = QDateTime::fromMSecsSinceEpoch(
            qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000);
    }
    try {
        // The loader of the panes, and its drawing: a JPEG photo is decoded at the scale that
        // fills the small square, never whole.
        TPicture picture;
        picture.loadFromFile(path);
        if (picture.empty())
            return side;
        side.pixels = QSize(picture.width(), picture.height());
        const bool transparent
            = TPicture::extensionOf(path).compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
        const PictureDrawing drawing
            = PictureDrawing::of(*picture.graphic(), placeIn(side.pixels, PictureSide), transparent, true);
        // A QImage can be painted outside the window's thread, which a QPixmap does not promise;
        // sideBox() converts it later. Its memory starts uninitialised, so it is filled before a
        // smaller picture leaves part of it uncovered.
        QImage image(PictureSide, PictureSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            drawing.draw(painter);
        }
        side.picture = image;
    } catch (const Exception &) {
        // Not a picture the loader reads, or a damaged one: the question shows its size and date.
        side.pixels = QSize();
        side.picture = QImage();
    }
    return side;
}

ReplaceQuestion::Choice ReplaceQuestion::ask(
    const Side &existing, const Side &incoming, bool toTrash, QWidget *parent)
{
    ReplaceQuestion question(existing, incoming, toTrash, parent);
    question.exec();
    return question.choice();
}

ReplaceQuestion::ReplaceQuestion(const Side &existing, const Side &incoming, bool toTrash, QWidget *parent)
    : QDialog(parent)
    , m_forAll(new QCheckBox(QStringLiteral("for all the files of this command"), this))
{
    setObjectName(QStringLiteral("ReplaceQuestion"));
    setWindowTitle(QStringLiteral("Replace file"));
    setModal(true);

    // Both names go into one arg() call, so a file name that itself contains %2 is not taken for
    // the folder's place.
    auto *text = new QLabel(QStringLiteral("A different file named %1 is already in %2.")
                                .arg(fileNameOf(existing.path), folderOf(existing.path)),
        this);
    text->setObjectName(QStringLiteral("questionText"));
    text->setWordWrap(true);

    auto *sides = new QHBoxLayout;
    sides->addWidget(sideBox(existing, QStringLiteral("Already there"), QStringLiteral("existing")));
    sides->addWidget(sideBox(incoming, QStringLiteral("New"), QStringLiteral("incoming")));

    auto *note
        = new QLabel(toTrash ? QStringLiteral("Replace puts the file already there in the Trash.")
                             : QStringLiteral("This volume has no Trash: Replace deletes the file already "
                                              "there for good."),
            this);
    note->setObjectName(QStringLiteral("replaceNote"));
    note->setWordWrap(true);

    m_forAll->setObjectName(QStringLiteral("forAllBox"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<const char *, Answer> answers[]
        = {{"Replace", Answer::Replace}, {"Keep both", Answer::KeepBoth}, {"Skip", Answer::Skip}};
    for (const auto &entry : answers) {
        const Answer meaning = entry.second;
        auto *button = new QPushButton(QLatin1String(entry.first), this);
        // Without this, a dialog's buttons take Enter whenever they have the focus, and Enter on a
        // focused Replace would replace; now it reaches the default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, meaning] { answer(meaning); });
        buttons->addWidget(button);
        // Enter keeps both: nothing is lost whichever file the user meant.
        if (meaning == Answer::KeepBoth)
            button->setDefault(true);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(sides);
    layout->addWidget(note);
    layout->addWidget(m_forAll);
    layout->addLayout(buttons);
}

// Builds one column of the dialog. The prefix keeps the two columns' object names apart, as in
// existingBytes and incomingBytes. The returned box owns its labels and needs only a place in a
// layout.
QWidget *ReplaceQuestion::sideBox(const Side &side, const QString &caption, const QString &prefix)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto addLabel = [&](const QString &name, const QString &content) {
        auto *label = new QLabel(content, box);
        label->setObjectName(prefix + name);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return label;
    };
    addLabel(QStringLiteral("Caption"), caption);
    QLabel *picture = addLabel(QStringLiteral("Picture"), QString());
    picture->setFixedSize(PictureSide, PictureSide);
    picture->setFrameShape(QFrame::StyledPanel);
    if (!side.picture.isNull())
        picture->setPixmap(QPixmap::fromImage(side.picture));
    else
        picture->setText(QStringLiteral("no picture"));
    addLabel(QStringLiteral("Bytes"),
        side.bytes >= 0 ? QStringLiteral("%1 bytes").arg(side.bytes) : QStringLiteral("size unknown"));
    // The label is added even when empty, so that both columns keep the same rows.
    addLabel(QStringLiteral("Pixels"),
        side.pixels.isValid()
            ? QStringLiteral("%1 x %2 pixels").arg(side.pixels.width()).arg(side.pixels.height())
            : QString());
    addLabel(QStringLiteral("Date"),
        side.modified.isValid() ? side.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : QStringLiteral("date unknown"));
    return box;
}

void ReplaceQuestion::answer(Answer answer)
{
    m_answer = answer;
    accept();
}

ReplaceQuestion::Choice ReplaceQuestion::choice() const
{
    // Closed without an answer: the file is skipped, and the next one is asked for again.
    if (result() != QDialog::Accepted)
        return Choice {Answer::Skip, false};
    // The box applies to whichever button was pressed, Skip included; it is ignored when the
    // dialog was closed, even if checked.
    return Choice {m_answer, m_forAll->isChecked()};
}
