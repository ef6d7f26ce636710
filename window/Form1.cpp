#include "window/Form1.h"

#include "core/FigureCode.h"
#include "core/GameEvents.h"
#include "core/WindowStartState.h"
#include "ClickReach.h"
#include "layout/PlayerTexts.h"
#include "window/FatalError.h"
#include "FocusFrame.h"
#include "window/ImageWidget.h"
#include "KeyboardPlay.h"
#include "LabelWidget.h"
#include "window/MediaHost.h"
#include "PanelWidget.h"
#include "window/PictureBox.h"
#include "ScreenReaderTexts.h"
#include "ShapeWidget.h"
#include "window/TimerBank.h"
#include "WindowFonts.h"
#include "window/WindowLayout.h"
#include "window/WindowPlacement.h"
#include "window/figures/FigureStore.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <stdexcept>
#include <string>
#include <utility>

namespace brindova {

namespace {

// The colours of a control in the layout's table: its ink (text or outline) and its fill.
QColor inkOf(std::string_view name)
{
    return WindowLayout::toQColor(WindowLayout::place(name).ink);
}

QColor fillOf(std::string_view name)
{
    return WindowLayout::toQColor(WindowLayout::place(name).fill);
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The fixed caption of a control, as the layout's table gives it.
QString fixedCaption(std::string_view name)
{
    const std::string_view caption = WindowLayout::place(name).caption;
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

QString startCaption(Label label)
{
    const std::string_view caption = captionAtStart(label);
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

QFont fontAt(WindowLayout::Typeface typeface, int pixels, bool bold, qreal scale)
{
    const int size = WindowLayout::scaled(pixels, scale);
    const QFont::Weight weight = bold ? QFont::Bold : QFont::Normal;
    switch (typeface) {
    case WindowLayout::Typeface::arial: return WindowFonts::arial(size, weight);
    case WindowLayout::Typeface::msSansSerif: return WindowFonts::msSansSerif(size, weight);
    case WindowLayout::Typeface::none:
    case WindowLayout::Typeface::dialog: break;
    }
    QFont font = WindowFonts::dialog();
    font.setPixelSize(size);
    return font;
}

QFont fontOf(std::string_view name)
{
    const WindowLayout::Place& place = WindowLayout::place(name);
    return fontAt(place.typeface, place.fontPixels, place.bold, 1.0);
}

QRect placeOf(std::string_view name)
{
    return WindowLayout::geometryOf(name);
}

} // namespace

Form1::Form1(TimerBank& timers, MediaHost& media, const FigureStore& pictures, FatalErrorReport& fatalErrors)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint),
      m_timers(timers), m_media(media), m_pictures(pictures), m_fatalErrors(fatalErrors)
{
    WindowFonts::load();
    setObjectName(QStringLiteral("Form1"));
    // The window keeps the platform's generic icon: the game has none of its own.
    setWindowTitle(QStringLiteral("Brindova"));
    setFixedSize(WindowLayout::clientArea);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, WindowLayout::toQColor(layout::windowBackground));
    setPalette(colors);
    setFont(WindowFonts::dialog());

    // Siblings stack in the order they are made: the shapes and labels lowest, then the figure
    // boxes, the answer grid and the button, and the intro panel with the video over everything.
    buildClockAndScore();
    buildRoundControls();
    buildAnswerGrid();
    buildIntroPanel();
    // Every control starts as the game expects to find it.
    for (int control = 0; control <= static_cast<int>(Control::MediaPlayer1); ++control)
        widgetOf(static_cast<Control>(control))->setVisible(shownAtStart(static_cast<Control>(control)));
    m_timers.stopAll();
    connectEvents();
    new KeyboardPlay({this, m_label4, m_command1, m_frame1, m_image1, m_frame3}, this);
    describeForScreenReaders(*this);
    centreOnScreen(*this);
}

void Form1::fitToScreen()
{
    fitAndCentreOnScreen(*this, WindowLayout::clientArea, [this](qreal scale) { setLayoutScale(scale); });
}

void Form1::setLayoutScale(qreal scale)
{
    if (scale == m_layoutScale)
        return;
    m_layoutScale = scale;
    setFixedSize(WindowLayout::scaled(QRect(QPoint(0, 0), WindowLayout::clientArea), scale).size());
    setFont(fontAt(WindowLayout::Typeface::dialog, layout::dialogFontPixels, false, scale));
    for (const WindowLayout::Place& place : WindowLayout::places) {
        QWidget* widget = findChild<QWidget*>(QString::fromLatin1(place.name.data(), static_cast<qsizetype>(place.name.size())));
        widget->setGeometry(WindowLayout::scaled(place.geometry, scale));
        if (place.typeface != WindowLayout::Typeface::none)
            widget->setFont(fontAt(place.typeface, place.fontPixels, place.bold, scale));
    }
    for (int slot = 0; slot < slotCount; ++slot)
        m_figure[static_cast<std::size_t>(slot)]->setGeometry(WindowLayout::scaled(WindowLayout::figureBox(slot), scale));
    for (FigureCode code = 0; code < figureCodeCount; ++code)
        m_image1[static_cast<std::size_t>(code)]->setGeometry(WindowLayout::scaled(WindowLayout::answerImage(code), scale));
    if (auto* ring = findChild<FocusFrame*>())
        ring->follow();
    refreshPictures();
}

Form1::~Form1()
{
    m_timers.setTickHandler({});
    m_media.setEndOfStreamHandler({});
}

void Form1::buildClockAndScore()
{
    m_shape2 = new ShapeWidget(ShapeWidget::Kind::Circle, fillOf("Shape2"), inkOf("Shape2"), placeOf("Shape2"), this);
    m_label2 = new LabelWidget(startCaption(Label::Label2), fontOf("Label2"), inkOf("Label2"), placeOf("Label2"), this);
    m_shape1 = new ShapeWidget(ShapeWidget::Kind::Rectangle, fillOf("Shape1"), inkOf("Shape1"), placeOf("Shape1"), this);
    m_trueans = new LabelWidget(startCaption(Label::trueans), fontOf("trueans"), inkOf("trueans"), placeOf("trueans"), this);
    m_shape2->setObjectName(QStringLiteral("Shape2"));
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    m_trueans->setObjectName(QStringLiteral("trueans"));
}

void Form1::buildRoundControls()
{
    m_label3 = new LabelWidget(startCaption(Label::Label3), fontOf("Label3"), inkOf("Label3"), placeOf("Label3"), this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label1 = new LabelWidget(startCaption(Label::Label1), fontOf("Label1"), inkOf("Label1"), placeOf("Label1"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));

    // Frame 0 is the same all-black picture for every figure.
    const QPixmap frame0 = m_pictures.picture(1, 0, devicePixelRatioF(), FigureStore::pictureSize);
    for (int slot = 0; slot < slotCount; ++slot) {
        auto* box = new PictureBox(WindowLayout::figureBox(slot), this);
        box->setObjectName(indexed("figure", slot));
        box->setPicture(frame0);
        m_figure[static_cast<std::size_t>(slot)] = box;
    }

    m_command1 = new QPushButton(fixedCaption("Command1"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(placeOf("Command1"));
    m_command1->setFont(fontOf("Command1"));
}

void Form1::buildAnswerGrid()
{
    m_frame1 = new PanelWidget(fillOf("Frame1"), placeOf("Frame1"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        const QRect place = WindowLayout::answerImage(code);
        auto* image = new ImageWidget(m_pictures.answerIcon(code, devicePixelRatioF()), place, m_frame1);
        image->setObjectName(indexed("Image1", code));
        m_image1[static_cast<std::size_t>(code)] = image;
    }

    // The frame of the hidden picture store; the pictures themselves live in the FigureStore.
    m_frame2 = new QGroupBox(QStringLiteral("Frame2"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(placeOf("Frame2"));
    m_frame2->hide();
}

void Form1::buildIntroPanel()
{
    // The panel reaches 21 px past the window's left edge.
    m_frame3 = new PanelWidget(fillOf("Frame3"), placeOf("Frame3"), this);
    m_frame3->setObjectName(QStringLiteral("Frame3"));

    m_text1 = new QLineEdit(QString::fromLatin1(text1AtStart.data(), static_cast<qsizetype>(text1AtStart.size())), m_frame3);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(placeOf("Text1"));
    m_text1->setFont(fontOf("Text1"));
    // The player may select and copy the result code, but not change it.
    m_text1->setReadOnly(true);
    QPalette textColors = m_text1->palette();
    textColors.setColor(QPalette::Base, fillOf("Text1"));
    textColors.setColor(QPalette::Text, inkOf("Text1"));
    m_text1->setPalette(textColors);

    m_label4 = new LabelWidget(fixedCaption("Label4"), fontOf("Label4"), inkOf("Label4"), placeOf("Label4"), m_frame3);
    m_label4->setObjectName(QStringLiteral("Label4"));

    m_mediaPlayer1 = m_media.createVideoSurface(this);
    m_mediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    m_mediaPlayer1->setGeometry(placeOf("MediaPlayer1"));
    m_mediaPlayer1->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mediaPlayer1->raise();
}

void Form1::connectEvents()
{
    m_timers.setTickHandler([this](Timer timer) { deliver(tickOf(timer)); });
    m_media.setEndOfStreamHandler([this] { deliver({EventKind::MediaPlayer1EndOfStream}); });
    connect(m_label4, &LabelWidget::clicked, this, [this] { deliverClick(*m_label4, {EventKind::Label4Click}); });
    connect(m_command1, &QPushButton::clicked, this, [this] { deliverClick(*m_command1, {EventKind::Command1Click}); });
    for (int index = 0; index < figureCodeCount; ++index) {
        ImageWidget* image = m_image1[static_cast<std::size_t>(index)];
        connect(image, &ImageWidget::clicked, this, [this, image, index] { deliverClick(*image, {EventKind::Image1Click, index}); });
    }
}

void Form1::start(GameEvents& game, EventPassage passage)
{
    if (m_game)
        throw std::logic_error("Form1 is started only once");
    m_game = &game;
    m_passage = std::move(passage);
    deliver({EventKind::Load});
}

// Every event enters the game here. An error abandons the handler where it arose; the window
// then takes no further event and the fatal error report ends the program.
void Form1::deliver(Event event)
{
    if (!m_game || m_halted)
        return;
    try {
        if (m_passage)
            m_passage(*m_game, event);
        else
            brindova::deliver(*m_game, event);
    } catch (const std::exception& error) {
        halt();
        m_fatalErrors.report(describedForPlayer(error));
    } catch (...) {
        halt();
        m_fatalErrors.report(std::string(layout::unknownFault));
    }
}

// The panel lets no click through to the game under it, and a hidden control takes none; yet a
// button clicks itself at a screen reader's press action, or at any call of click(), with no
// pointer to meet the panel. So a click counts only where the mouse could have made it.
void Form1::deliverClick(const QWidget& control, Event event)
{
    if (clickWouldLandOn(*this, control))
        deliver(event);
}

void Form1::halt()
{
    m_halted = true;
    m_timers.stopAll();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing ends the run in any phase: nothing more reaches the game.
    halt();
    event->accept();
}

void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &Form1::refreshPictures, Qt::UniqueConnection);
    refreshPictures();
}

// Takes the pictures prepared for the pixel ratio of the screen the window is on now.
void Form1::refreshPictures()
{
    const qreal ratio = devicePixelRatioF();
    for (int slot = 0; slot < slotCount; ++slot) {
        const ShownFrame& shown = m_shownFrames[static_cast<std::size_t>(slot)];
        PictureBox* box = m_figure[static_cast<std::size_t>(slot)];
        box->setPicture(m_pictures.picture(shown.pictureArray, shown.element, ratio, box->width()));
    }
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        ImageWidget* image = m_image1[static_cast<std::size_t>(code)];
        image->setPicture(m_pictures.answerIcon(code, ratio, image->width()));
    }
}

QWidget* Form1::widgetOf(Control control) const
{
    switch (control) {
    case Control::Frame1: return m_frame1;
    case Control::Frame3: return m_frame3;
    case Control::Command1: return m_command1;
    case Control::Label1: return m_label1;
    case Control::Label2: return m_label2;
    case Control::Label3: return m_label3;
    case Control::Label4: return m_label4;
    case Control::trueans: return m_trueans;
    case Control::Shape1: return m_shape1;
    case Control::Shape2: return m_shape2;
    case Control::Text1: return m_text1;
    case Control::MediaPlayer1: return m_mediaPlayer1;
    }
    throw std::out_of_range("no control number " + std::to_string(static_cast<int>(control)));
}

LabelWidget* Form1::labelOf(Label label) const
{
    switch (label) {
    case Label::Label1: return m_label1;
    case Label::Label2: return m_label2;
    case Label::Label3: return m_label3;
    case Label::trueans: return m_trueans;
    }
    throw std::out_of_range("no label number " + std::to_string(static_cast<int>(label)));
}

void Form1::setVisible(Control control, bool shown)
{
    widgetOf(control)->setVisible(shown);
    if (control == Control::Text1 && shown)
        offerResultCode();
}

// The player's next step is to copy the code: it takes the focus with the whole code selected,
// so Ctrl+C copies it without a click into the box first.
void Form1::offerResultCode()
{
    m_text1->setFocus(Qt::OtherFocusReason);
    m_text1->selectAll();
}

void Form1::replaceResultCode(const std::string& code)
{
    m_text1->setText(fromUtf8(code));
    if (m_text1->isVisible())
        offerResultCode();
}

std::string Form1::caption(Label label)
{
    return labelOf(label)->text().toStdString();
}

void Form1::setCaption(Label label, const std::string& text)
{
    labelOf(label)->setText(fromUtf8(text));
}

void Form1::setText(const std::string& text)
{
    m_text1->setText(fromUtf8(text));
}

void Form1::copyPicture(int figureBox, int pictureArray, int element)
{
    if (figureBox < 0 || figureBox >= slotCount)
        throw std::out_of_range("no figure box figure(" + std::to_string(figureBox) + ")");
    PictureBox* box = m_figure[static_cast<std::size_t>(figureBox)];
    box->setPicture(m_pictures.picture(pictureArray, element, devicePixelRatioF(), box->width()));
    m_shownFrames[static_cast<std::size_t>(figureBox)] = {pictureArray, element};
}

void Form1::setInterval(Timer timer, int milliseconds)
{
    m_timers.setInterval(timer, milliseconds);
}

} // namespace brindova
