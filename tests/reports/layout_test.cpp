// Laying pages out: formats, page breaks, groups and their exact sums, growing text, and the
// paper the pages are painted on.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QPageLayout>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// Lays out report definitions that each test writes and checks the pages they produce. The
// fixture's run wraps the body in a version-1 report element, writes it to layout.vrpt in the
// sample data folder, opens it over the sample database and runs it before returning it. Tests
// then read the result through pageTexts, PageCount, pageImage, pageLayout and exportPdf. Expected
// values are either literal text in Romanian number and date formats, or SQL over the same
// database read back as money by the rtest helpers.
class Layout : public rtest::OnSampleData<> {
protected:
    static std::shared_ptr<reports::Report> run(const std::string& body) {
        // Every call rewrites the same file, so each definition replaces the one before.
        auto r = rtest::open(rtest::writeReport(data_->folder(), "layout.vrpt",
                                                "<report version=\"1\">" + body + "</report>"),
                             *data_);
        r->Run();
        return r;
    }
};

TEST_F(Layout, MoneyIntegersAndDatesAreWrittenExactly) {
    // Money columns hold stored counts with four decimal places. So -12345678 is -1234,5678 lei,
    // shown as -1.234,57 with money2 and -1.235 with money0. 125000 is 12,5 lei, and 5 is 0,0005
    // lei, which rounds to 0,00. There are eight fields but seven texts, because Zero with
    // blankWhenZero writes nothing.
    auto r =
        run("<query>SELECT -12345678 AS M, 125000 AS Z, 5 AS Half, 0 AS Zero, '2024-02-29 00:00:00' AS D<column "
            "name=\"M\" type=\"money\"/>"
            "<column name=\"Z\" type=\"money\"/><column name=\"Half\" type=\"money\"/><column name=\"D\" "
            "type=\"date\"/></query>"
            "<detail height=\"240\">"
            "<field w=\"2000\" h=\"240\" column=\"M\" format=\"money2\"/><field w=\"2000\" h=\"240\" column=\"M\" "
            "format=\"money0\"/>"
            "<field w=\"2000\" h=\"240\" column=\"Z\" format=\"integer\"/><field w=\"2000\" h=\"240\" column=\"Z\" "
            "format=\"money2\"/>"
            "<field w=\"2000\" h=\"240\" column=\"Half\" format=\"money2\"/><field w=\"2000\" h=\"240\" "
            "column=\"Zero\" blankWhenZero=\"true\"/>"
            "<field w=\"2000\" h=\"240\" column=\"D\" format=\"date\"/><field w=\"2000\" h=\"240\" column=\"Zero\" "
            "format=\"money2\"/>"
            "</detail>");
    // A head count that is not whole keeps its digits.
    EXPECT_EQ(r->pageTexts(1),
              (std::vector<std::string>{"-1.234,57", "-1.235", "12,5", "12,50", "0,00", "29.02.2024", "0,00"}));
}

TEST_F(Layout, AValueItsFormatCannotWriteIsShownAsItComes) {
    // Painting runs inside the viewer's paint events and the PDF writer: it never raises.
    auto r =
        run("<query>SELECT 'nu este o data' AS D, 1e300 AS Mare, 'text' AS T</query>"
            "<detail height=\"240\"><field w=\"2000\" h=\"240\" column=\"D\" format=\"date\"/>"
            "<field w=\"2000\" h=\"240\" column=\"Mare\" format=\"money2\"/><field w=\"2000\" h=\"240\" column=\"T\" "
            "format=\"money0\"/>"
            "</detail>");
    // A text that is not a date and a value too large for money are written as they are; 1e300 is
    // written as Variant's own text for it.
    EXPECT_EQ(r->pageTexts(1), (std::vector<std::string>{"nu este o data", com::Variant(1e300).toString(), "text"}));
    // Painting to an image and exporting to PDF must also get through these values without
    // raising.
    EXPECT_FALSE(r->pageImage(1, 50).isNull());
    const auto pdf = data_->folder() / "format.pdf";
    r->exportPdf(pdf);
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(Layout, GroupsBreakOnTheirColumnAndSumExactly) {
    // Ward sheets of the sample hospital, grouped by period: sums per period and overall.
    auto r =
        run("<query><![CDATA[SELECT IdPerioada, TCP FROM Velmora_Sectie WHERE IdPerioada <= 3 ORDER BY IdPerioada, "
            "IdCost]]></query>"
            "<group column=\"IdPerioada\"><header height=\"240\"><text w=\"1000\" h=\"240\">Perioada</text>"
            "<field x=\"1000\" w=\"1000\" h=\"240\" column=\"IdPerioada\"/></header>"
            "<footer height=\"240\"><text w=\"1000\" h=\"240\">Suma</text><sum x=\"1000\" w=\"2000\" h=\"240\" "
            "column=\"TCP\" scope=\"IdPerioada\" format=\"money2\"/>"
            "<count x=\"3000\" w=\"1000\" h=\"240\" scope=\"IdPerioada\"/></footer></group>"
            "<reportFooter height=\"240\"><text w=\"1000\" h=\"240\">Total</text><sum x=\"1000\" w=\"2000\" h=\"240\" "
            "column=\"TCP\" format=\"money2\"/>"
            "<count x=\"3000\" w=\"1000\" h=\"240\"/></reportFooter>");
    const auto texts = r->pageTexts(1);
    // One group header for each of periods 1 to 3.
    EXPECT_EQ(rtest::occurrences(texts, "Perioada"), 3);
    for (int period = 1; period <= 3; ++period) {
        // rtest::after takes the text that follows the n-th occurrence of the label, here the
        // period number in each header.
        EXPECT_EQ(rtest::after(texts, "Perioada", period), std::to_string(period));
        EXPECT_EQ(rtest::readMoney(rtest::after(texts, "Suma", period)),
                  rtest::sqlMoney(data_->database(),
                                  "SELECT sum(TCP) FROM Velmora_Sectie WHERE IdPerioada = " + std::to_string(period)));
    }
    EXPECT_EQ(rtest::readMoney(rtest::after(texts, "Total")),
              rtest::sqlMoney(data_->database(), "SELECT sum(TCP) FROM Velmora_Sectie WHERE IdPerioada <= 3"));
    // The last text on the page is the report footer's count, which must equal the rows the query
    // selects.
    EXPECT_EQ(texts.back(), std::to_string(rawdb::rawInt(data_->database(),
                                                         "SELECT count(*) FROM Velmora_Sectie WHERE IdPerioada <= 3")));
}

TEST_F(Layout, SumsKeepEveryTenThousandth) {
    // 0.0001 ten thousand times is exactly 1; in floating point it is not.
    auto r =
        run("<query><![CDATA[WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) SELECT 1 "
            "AS U FROM n]]>"
            "<column name=\"U\" type=\"money\"/></query>"
            "<reportFooter height=\"240\"><sum w=\"2000\" h=\"240\" column=\"U\" format=\"money2\"/></reportFooter>");
    // The report footer comes after all ten thousand rows, so its sum is read from the last page.
    const auto texts = r->pageTexts(r->PageCount());
    EXPECT_EQ(texts.back(), "1,00");
}

TEST_F(Layout, MoneySummedBySqlIsMoneyToo) {
    auto r =
        run("<query>SELECT Sum(TCP) AS S, Sum(c22) - Sum(c23) AS D FROM Velmora_Sectie</query>"
            "<detail height=\"240\"><field w=\"3000\" h=\"240\" column=\"S\" format=\"money2\"/>"
            "<field x=\"3000\" w=\"3000\" h=\"240\" column=\"D\" format=\"money2\"/></detail>");
    const auto texts = r->pageTexts(1);
    ASSERT_EQ(texts.size(), 2u);
    // A SQL Sum over money columns is shown as money, so the page text read back must equal the
    // same sum taken directly in SQL.
    EXPECT_EQ(rtest::readMoney(texts[0]), rtest::sqlMoney(data_->database(), "SELECT sum(TCP) FROM Velmora_Sectie"));
    EXPECT_EQ(rtest::readMoney(texts[1]),
              rtest::sqlMoney(data_->database(), "SELECT sum(c22) - sum(c23) FROM Velmora_Sectie"));
}

TEST_F(Layout, DeclaredMoneyTakesAmountsTheDataLayerComputedAsLei) {
    // Half and one and a half of the first sheet's amount, and the amount itself as the data
    // layer cannot type it (its stored count); whole numbers are stored counts.
    auto r =
        run("<query>SELECT a.TCP / 2 AS H, a.TCP * 1.5 AS M, Cast(a.TCP AS INTEGER) AS C, 125000 AS Z "
            "FROM Velmora_Spital a WHERE a.IdCost = 1"
            "<column name=\"H\" type=\"money\"/><column name=\"M\" type=\"money\"/>"
            "<column name=\"C\" type=\"money\"/><column name=\"Z\" type=\"money\"/></query>"
            "<detail height=\"240\"><field w=\"3000\" h=\"240\" column=\"H\" format=\"money2\"/>"
            "<field x=\"3000\" w=\"3000\" h=\"240\" column=\"M\" format=\"money2\"/>"
            "<field x=\"6000\" w=\"3000\" h=\"240\" column=\"C\" format=\"money2\"/>"
            "<field x=\"9000\" w=\"3000\" h=\"240\" column=\"Z\" format=\"money2\"/></detail>");
    const auto texts = r->pageTexts(1);
    ASSERT_EQ(texts.size(), 4u);
    const auto db = data_->database();
    EXPECT_EQ(rtest::readMoney(texts[0]), rtest::sqlMoney(db, "SELECT TCP / 2 FROM Velmora_Spital WHERE IdCost = 1"));
    EXPECT_EQ(rtest::readMoney(texts[1]),
              rtest::sqlMoney(db, "SELECT TCP * 3 / 2 FROM Velmora_Spital WHERE IdCost = 1"));
    EXPECT_EQ(rtest::readMoney(texts[2]), rtest::sqlMoney(db, "SELECT TCP FROM Velmora_Spital WHERE IdCost = 1"));
    // 125000 taken as a stored count is 12,50 lei.
    EXPECT_EQ(texts[3], "12,50");
}

TEST_F(Layout, PagesBreakWhenFullPerRecordAndPerGroup) {
    // A4 portrait with no page header: (16838 - 2 * 567) / 1000 = 15 rows of 1000 twips a page.
    const std::string counties =
        "<query>SELECT IdJudet, DenJudet, IdJudet - IdJudet % 10 AS Zece FROM Nom_Judete ORDER BY IdJudet</query>";
    auto r = run(counties + "<detail height=\"1000\"><field w=\"3000\" h=\"240\" column=\"DenJudet\"/></detail>");
    // 15 + 15 + 12 rows.
    EXPECT_EQ(r->PageCount(), 3);  // 42 counties
    EXPECT_EQ(r->pageTexts(1).size(), 15u);
    EXPECT_EQ(r->pageTexts(3).size(), 12u);

    r = run(counties +
            "<detail height=\"240\" pageBreak=\"after\"><field w=\"3000\" h=\"240\" column=\"DenJudet\"/></detail>");
    // A break after every record gives one page per county.
    EXPECT_EQ(r->PageCount(), 42);

    r = run(counties +
            "<group column=\"Zece\" pageBreak=\"before\"><header height=\"240\"><field w=\"3000\" h=\"240\" "
            "column=\"Zece\"/></header></group>"
            "<detail height=\"240\"/>");
    // Zece is IdJudet with its last digit cleared, so ids 1-9 give 0, 10-19 give 10, and so on up
    // to 40; five groups, each starting a page.
    EXPECT_EQ(r->PageCount(), 5);  // ids 1-9, 10-19, ..., 40-42
    // The detail band has no fields, so page 2 holds only its group header.
    EXPECT_EQ(r->pageTexts(2), std::vector<std::string>{"10"});
}

TEST_F(Layout, ContinuedPagesRepeatTheGroupHeaderAndNumberThemselves) {
    auto r =
        run("<query>SELECT IdJudet, DenJudet, 1 AS Tot FROM Nom_Judete ORDER BY IdJudet</query>"
            "<pageFooter height=\"300\"><special w=\"3000\" h=\"300\" what=\"pageOfPages\"/></pageFooter>"
            "<group column=\"Tot\" repeatHeader=\"true\"><header height=\"300\"><text w=\"3000\" "
            "h=\"300\">Judete</text></header></group>"
            "<detail height=\"1000\"><field w=\"3000\" h=\"240\" column=\"DenJudet\"/></detail>");
    // The page header and footer take 300 twips each, leaving 15704 - 600 = 15104, still 15 rows
    // of 1000; 42 rows need 3 pages.
    ASSERT_EQ(r->PageCount(), 3);
    for (int page = 1; page <= 3; ++page) {
        const auto texts = r->pageTexts(page);
        EXPECT_EQ(texts.front(), "Judete");
        // The page count in the footer needs the final total, so each page must show "din 3".
        EXPECT_EQ(texts.back(), "Pagina " + std::to_string(page) + " din 3");
    }
}

TEST_F(Layout, GrowingTextMakesItsBandTaller) {
    const std::string query =
        "<query>SELECT IdJudet, 'Un text lung care nu incape pe un singur rand al casetei sale inguste' AS T "
        "FROM Nom_Judete ORDER BY IdJudet</query>";
    auto fixed = run(query + "<detail height=\"300\"><field w=\"1500\" h=\"300\" column=\"T\"/></detail>");
    auto grown =
        run(query + "<detail height=\"300\"><field w=\"1500\" h=\"300\" column=\"T\" canGrow=\"true\"/></detail>");
    // Without canGrow each row stays 300 twips and the 42 rows fit on one page (12600 twips); with
    // it the long text wraps and the bands grow past two pages.
    EXPECT_EQ(fixed->PageCount(), 1);
    EXPECT_GT(grown->PageCount(), 2);
}

TEST_F(Layout, PagesArePaintedOnThePaperOfTheDefinition) {
    auto r =
        run("<page size=\"A4\" orientation=\"landscape\" margins=\"1440 1440 1440 1440\"/>"
            "<query>SELECT 1 AS X</query><detail height=\"1440\"><box w=\"1440\" h=\"1440\" border=\"0\" "
            "background=\"#000000\"/></detail>");
    EXPECT_EQ(r->pageLayout().orientation(), QPageLayout::Landscape);
    const QImage page = r->pageImage(1, 72);
    // The image is taken at 72 dots per inch, so A4 landscape (297 x 210 mm) is 842 x 595 pixels.
    EXPECT_EQ(page.size(), QSize(842, 595));
    // A black inch square one inch from the top-left corner.
    EXPECT_EQ(page.pixelColor(108, 108), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(60, 60), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(150, 150), QColor(Qt::white));
    // There is only one page, and a resolution of zero is refused.
    EXPECT_EQ(rtest::raised([&] { r->pageImage(2, 72); }).number(), com::errc::SubscriptOutOfRange);
    EXPECT_EQ(rtest::raised([&] { r->pageImage(1, 0); }).number(), com::errc::InvalidProcedureCall);
    // A PDF that cannot be written leaves nothing behind.
    const auto nowhere = data_->folder() / "lipsa" / "raport.pdf";
    const com::Error e = rtest::raised([&] { r->exportPdf(nowhere); });
    EXPECT_EQ(e.number(), reports::errc::OutputFailed);
    EXPECT_NE(e.description().find(nowhere.string()), std::string::npos) << e.description();
    // The folder that does not exist is not created by the failed export.
    EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));
}

TEST_F(Layout, APdfIsAsPrivateAsTheDatabase) {
    auto r =
        run("<query>SELECT DenJudet FROM Nom_Judete</query><detail height=\"240\"><field w=\"3000\" h=\"240\" "
            "column=\"DenJudet\"/></detail>");
    // With umask 022 a new file would normally let the group and others read it; the check below
    // needs the PDF's mode to follow the database's mode instead.
    const mode_t mask = ::umask(022);
    const auto pdf = data_->folder() / "raport.pdf";
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        fs::permissions(data_->database(), mode);
        // An earlier, wider file of that name is replaced by one as narrow as the database.
        rtest::writeText(pdf, "earlier");
        // The earlier file is opened to everyone, so its permissions must not carry over to the
        // exported PDF.
        fs::permissions(pdf, fs::perms::all);
        r->exportPdf(pdf);
        EXPECT_EQ(fs::status(pdf).permissions(), mode);
        EXPECT_GT(fs::file_size(pdf), 1000u);
    }
    // Puts back the database's usual mode and the process umask for the tests that follow.
    fs::permissions(data_->database(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ::umask(mask);
}

TEST_F(Layout, LookupQueriesAndParametersShowBesideTheMainRows) {
    auto r =
        run("<parameters><parameter name=\"@Data\" type=\"date\" default=\"2024-05-01\"/></parameters>"
            "<query>SELECT DenJudet FROM Nom_Judete WHERE IdJudet = 13</query>"
            "<query name=\"numar\">SELECT count(*) AS N FROM Nom_Perioade WHERE DataStart >= {?@Data}</query>"
            "<reportHeader height=\"240\"><parameter w=\"2000\" h=\"240\" name=\"@Data\" format=\"date\"/>"
            "<field x=\"2000\" w=\"2000\" h=\"240\" query=\"numar\" column=\"N\"/></reportHeader>"
            "<detail height=\"240\"><field w=\"3000\" h=\"240\" column=\"DenJudet\"/></detail>");
    const auto periods =
        rawdb::rawInt(data_->database(), "SELECT count(*) FROM Nom_Perioade WHERE DataStart >= '2024-05-01'");
    // The report header comes first: the parameter's default written as a date, then the lookup's
    // count with the parameter filled in, then the one detail row.
    EXPECT_EQ(r->pageTexts(1), (std::vector<std::string>{"01.05.2024", std::to_string(periods), "Cluj"}));
}

}  // namespace
