// board_test.cpp: the board view on a bare picture control, with no window around it: every
// sequence of requests ends in the picture that drawing each request square by square gives, and
// a request repaints only where the squares and digits it draws differ from what they showed.
#include <QPaintEvent>
#include <QRegion>
#include <cstring>

#include "platform/picture.h"
#include "tests/ui/ui_support.h"
#include "ui/board.h"

namespace {

const QString BoardPicture = QStringLiteral(":/images/MAIN.bmp");

class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The picture as painting every request at once, square by square, leaves it.
class Reference {
public:
    explicit Reference(QImage picture) : picture_(std::move(picture)) {}
    const QImage& Picture() const { return picture_; }

    void Cell(int px, int py, game::CellColour colour) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                picture_.setPixel(px + x, py + y,
                                  colour == 0 ? qRgb(0, 0, 0) : ui::BlockImages[colour - 1]->Image().pixel(x, y));
    }
    void Piece(bool erase) {
        const auto& p = game::CurrentPiece;
        for (int i = 0; i < p.width; ++i)
            for (int j = 0; j < p.height; ++j)
                if (p.shape[i][j]) Cell(10 + 20 * (p.x + i), 10 + 20 * (p.y + j), erase ? 0 : p.colour);
    }
    void Well() {
        for (int i = 0; i < game::WellColumns; ++i)
            for (int j = 0; j < game::WellRows; ++j) Cell(10 + 20 * i, 10 + 20 * j, game::Well[i][j]);
    }
    void Preview() {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                Cell(285 + 20 * i, 180 + 20 * j, game::NextPiece.frame[i][j] * game::NextPiece.colour);
    }
    void Counter(int value, int top) {
        const QString text = QString::number(value).rightJustified(6, QLatin1Char('0')).left(6);
        for (int k = 0; k < 6; ++k) {
            const QImage& digit = ui::DigitImages[text[k].digitValue()]->Image();
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) picture_.setPixel(285 + 20 * k + x, top + y, digit.pixel(x, y));
        }
    }

private:
    QImage picture_;
};

// A few settled cells, an L of colour 3 in the middle of the well, a four-cell next piece of
// colour 7 and counters of different lengths.
void SetState() {
    std::memset(game::Well, 0, sizeof game::Well);
    for (int i = 0; i < game::WellColumns; ++i) game::Well[i][19] = i % 9 + 1;
    game::Well[0][18] = 9;
    game::Well[12][18] = 1;
    auto& p = game::CurrentPiece;
    p = game::CurrentPieceState{};
    p.shape[0][0] = p.shape[0][1] = p.shape[0][2] = p.shape[1][2] = 1;
    p.width = 2;
    p.height = 3;
    p.colour = 3;
    p.x = 5;
    p.y = 6;
    auto& next = game::NextPiece;
    next = game::NextPieceState{};
    next.frame[1][2] = next.frame[2][2] = next.frame[3][2] = next.frame[2][3] = 1;
    next.colour = 7;
    game::GameState.Points = 42;
    game::GameState.Lines = 1234567;
    game::GameState.Blocks = 999999;
}

// A quarter turn of the piece's box, in place.
void Turn() {
    auto& p = game::CurrentPiece;
    game::PieceShape turned{};
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j) turned[p.height - 1 - j][i] = p.shape[i][j];
    std::memcpy(p.shape, turned, sizeof turned);
    std::swap(p.width, p.height);
}

QRegion SquaresThatDiffer(const QImage& before, const QImage& after) {
    QRegion squares;
    for (int y = 0; y + 20 <= before.height(); y += 10)
        for (int x = 0; x + 20 <= before.width(); x += 5)
            if (before.copy(x, y, 20, 20) != after.copy(x, y, 20, 20)) squares += QRect(x, y, 20, 20);
    return squares;
}

}  // namespace

class BoardTest : public QObject {
    Q_OBJECT

    platform::PictureControl* picture = nullptr;

private slots:
    void initTestCase() { ui::LoadBoardImages(); }
    void cleanupTestCase() { ui::FreeBoardImages(); }

    void init() {
        picture = new platform::PictureControl;
        picture->setPictureFile(BoardPicture);
        SetState();
    }
    void cleanup() {
        delete picture;
        picture = nullptr;
    }

    void viewSetsTheBrushToBlack() {
        // The canvas starts with a white brush; the well's artwork is black where the fill goes.
        std::memset(game::Well, 0, sizeof game::Well);
        ui::BoardView view(picture->GetCanvas());
        view.PaintWell();
        QVERIFY(ui_testing::IsBlack(ui_testing::Square(picture->Bitmap(), 10, 10)));
    }

    // Each step is one character: a request (E erase, P piece, W well, V preview, N points,
    // L lines, B blocks) or a change of the state between them (r right, d down, t turn, c colour,
    // s the piece settled into the well and the bottom row gone). Every row starts from the well,
    // the preview and the counters drawn once, and a first P is drawn before the picture is looked at.
    void requestsEndInThePictureOfDrawingEachAtOnce_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("showsOnlyWhatDiffers");
        QTest::newRow("each request alone") << "WPVNLB" << true;
        QTest::newRow("requests that change nothing") << "PVNLBW" << true;
        QTest::newRow("move right") << "PErP" << true;
        QTest::newRow("move down") << "PEdP" << true;
        QTest::newRow("turn") << "PEtP" << true;
        // The erase draws the squares black, the paint draws them again: both are repainted.
        QTest::newRow("erase and paint in place") << "PEP" << false;
        QTest::newRow("colour changes between") << "PEcP" << true;
        QTest::newRow("erase and leave") << "PErV" << true;
        QTest::newRow("well after an erase") << "PErWP" << true;
        QTest::newRow("counter after an erase") << "PErNP" << true;
        QTest::newRow("erase twice") << "PEErP" << true;
        QTest::newRow("erase where the piece is not shown") << "PErErP" << false;
        QTest::newRow("erase before any paint") << "ErP" << false;
        QTest::newRow("erase after the well covered the piece") << "PWErP" << true;
        QTest::newRow("settle, rows gone") << "PEdPsWLNBVP" << true;
        QTest::newRow("many moves") << "PErPErPEdPEtPEtPErP" << false;
    }
    void requestsEndInThePictureOfDrawingEachAtOnce() {
        QFETCH(QString, steps);
        QFETCH(bool, showsOnlyWhatDiffers);
        ui::BoardView view(picture->GetCanvas());
        Reference reference(picture->Bitmap());
        const auto request = [&](char step) {
            switch (step) {
            case 'E': view.ErasePiece(), reference.Piece(true); break;
            case 'P': view.PaintPiece(), reference.Piece(false); break;
            case 'W': view.PaintWell(), reference.Well(); break;
            case 'V': view.PaintPreview(), reference.Preview(); break;
            case 'N': view.PaintPoints(), reference.Counter(game::GameState.Points, 30); break;
            case 'L': view.PaintLines(), reference.Counter(game::GameState.Lines, 80); break;
            case 'B': view.PaintBlocks(), reference.Counter(game::GameState.Blocks, 130); break;
            case 'r': ++game::CurrentPiece.x; break;
            case 'd': ++game::CurrentPiece.y; break;
            case 't': Turn(); break;
            case 'c': game::CurrentPiece.colour = 8; break;
            case 's':
                for (int i = 0; i < game::WellColumns; ++i) game::Well[i][19] = 0;
                game::CurrentPiece.y = 0;
                break;
            default: QFAIL("unknown step");
            }
        };
        for (const char step : {'W', 'V', 'N', 'L', 'B'}) request(step);
        // A first paint of the piece is part of the picture before, so that the move is all we see.
        if (steps.startsWith(QLatin1Char('P'))) {
            request('P');
            steps.remove(0, 1);
        }
        picture->show();
        QVERIFY(QTest::qWaitForWindowExposed(picture));
        QCoreApplication::processEvents();
        const QImage before = picture->Bitmap();
        PaintSpy spy(picture);
        for (const QChar step : steps) {
            request(step.toLatin1());
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(picture->Bitmap(), reference.Picture());
        if (!showsOnlyWhatDiffers) return;
        const QRegion differ = SquaresThatDiffer(before, picture->Bitmap());
        if (differ.isEmpty()) {
            QCoreApplication::processEvents();
            QVERIFY(spy.painted.isEmpty());
        } else {
            QTRY_VERIFY(!spy.painted.isEmpty());
            QVERIFY(differ.boundingRect().contains(spy.painted.boundingRect()));
        }
    }

    // Each view keeps its own record and draws only through its own canvas.
    void viewsOfTwoPicturesAreIndependent() {
        platform::PictureControl other;
        other.setPictureFile(BoardPicture);
        Reference firstReference(picture->Bitmap());
        Reference otherReference(other.Bitmap());
        ui::BoardView first(picture->GetCanvas());
        ui::BoardView second(other.GetCanvas());
        second.PaintPiece();
        otherReference.Piece(false);
        first.PaintPiece();
        firstReference.Piece(false);
        first.ErasePiece();
        firstReference.Piece(true);
        ++game::CurrentPiece.x;
        second.PaintPiece();
        otherReference.Piece(false);
        first.PaintPiece();
        firstReference.Piece(false);
        QCOMPARE(other.Bitmap(), otherReference.Picture());
        QCOMPARE(picture->Bitmap(), firstReference.Picture());
    }
};

MORVANTA_UI_TEST_MAIN(BoardTest)
#include "board_test.moc"
