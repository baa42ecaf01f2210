// The property service of the local county services, through the app's own remoting channel.
#include "CountyServer.h"
#include "Decoder.h"
#include "Encoder.h"
#include "Messages.h"
#include "ReaAccount.h"
#include "ReaDetails.h"
#include "RemotingChannel.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {

// What a call came to. Without any answer ok stays false and fault stays empty, so tests of
// refusals compare the fault code as well as ok.
struct Outcome
{
    bool ok = false;
    amf::Value body;
    amf::Fault fault;
};

// Makes an SQL text literal; an inner apostrophe is doubled, so O'NEIL becomes 'O''NEIL'.
QString quoted(const QString &text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

// Keeps the order of the reply, which the search test relies on.
QStringList reidsOf(const amf::Value &body)
{
    QStringList reids;
    for (const amf::Value &v : body.list())
        reids << v["reid"].toString();
    return reids;
}

} // namespace

// One server and one channel serve all the tests. A test that changes the channel's destination or
// its typed replies must put them back, or the tests after it fail for no reason of their own.
class TestCountyRemoting : public QObject
{
    Q_OBJECT

    std::unique_ptr<CountyServer> server;
    // Declared before the channel, which is given its address, and so destroyed after it. It also
    // keeps the cookies between calls.
    QNetworkAccessManager nam;
    std::unique_ptr<amf::RemotingChannel> channel;

    // The server runs inside the test process, so expected values are read from the very data it
    // serves. Valid once initTestCase has made the server.
    const County::Data &county() const { return server->county(); }

    // Makes the asynchronous call look like a plain function: both handlers are connected before
    // wait runs the event loop, and whichever fires fills the outcome.
    Outcome call(const QString &operation, const QList<amf::Value> &args)
    {
        Outcome out;
        QPointer<amf::PendingCall> pending = channel->call(operation, args);
        QSignalSpy finished(pending.data(), &amf::PendingCall::finished);
        connect(pending, &amf::PendingCall::resultReceived, this, [&](const amf::Value &body) {
            out.ok = true;
            out.body = body;
        });
        connect(pending, &amf::PendingCall::faultReceived, this,
                [&](const amf::Fault &fault) { out.fault = fault; });
        finished.wait(10000);
        return out;
    }
    Outcome search(const QString &where, const QString &sort)
    {
        return call("SearchRealEstateAccounts", {where, sort, "Address"});
    }

private slots:
    void initTestCase()
    {
        server = std::make_unique<CountyServer>(CountyServer::Options{2500, 7});
        // Port 0 takes any free port. This comes before baseUrl() is read for the endpoint, since
        // the port is not known earlier.
        QVERIFY(server->listen(0));
        channel = std::make_unique<amf::RemotingChannel>(&nam);
        QUrl endpoint = server->baseUrl();
        endpoint.setPath("/blazeds/messagebroker/amf");
        channel->setEndpoint(endpoint);
        channel->setDestination("PropertyService");
    }

    // Expected lists are mostly worked out from the county data rather than written down, so they
    // still hold if the generated data changes.
    void searchFindsTheAccountsOfEachClauseForm_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("expected"); // REIDs in reply order
        // The street, the house number and the owner of an account with an apostrophe in the
        // owner name, so that each form has something to find.
        const County::Data &c = county();
        const County::Account *owner = nullptr;
        for (const County::Account &a : c.accounts)
            if (!owner && a.owner.startsWith("O'"))
                owner = &a;
        QVERIFY(owner);
        const County::Account &account = c.accounts[42];
        // Filters all accounts and sorts them by the key of the row. The sort is stable, so
        // accounts with equal keys stay in data order, which need not be the order the service
        // gives.
        auto matching = [&](auto pred, auto key) {
            QList<const County::Account *> found;
            for (const County::Account &a : c.accounts)
                if (pred(a))
                    found << &a;
            std::stable_sort(found.begin(), found.end(),
                             [&](auto *x, auto *y) { return key(*x) < key(*y); });
            QStringList reids;
            for (auto *a : found)
                reids << a->reid;
            return reids;
        };
        const QString street = account.fullStreetName;
        QTest::newRow("street") << "FULL_STREET_NAME = " + quoted(street) << "SITE_ADDRESS"
                                << matching(
                                       [&](const auto &a) { return a.fullStreetName == street; },
                                       [](const auto &a) { return a.siteAddress; });
        // The clause joins four address parts and trims after each join, so that an empty part
        // leaves no stray space. With no prefix and no suffix, ' MAIN' becomes 'MAIN', then 'MAIN
        // ST', and the last trim takes the space off 'MAIN ST '.
        QTest::newRow("number and street")
            << QString(
                   "A.ST_NUM = %1 AND TRIM(TRIM(TRIM(A.DIR_PREFIX || ' ' || A.ST_NAME) || ' ' || "
                   "A.ST_TYPE) || ' ' || A.DIR_SUFFIX) = %2")
                   .arg(account.stNum)
                   .arg(quoted(street.toUpper()))
            << "SITE_ADDRESS"
            << matching(
                   [&](const auto &a) {
                       return a.fullStreetName == street && a.stNum == account.stNum;
                   },
                   [](const auto &a) { return a.siteAddress; });
        // Four characters keep the apostrophe in the pattern: O'NEIL gives O'NE, sent as 'O''NE%'.
        const QString prefix = owner->owner.left(4).toUpper();
        QTest::newRow("owner with apostrophe")
            << "OWNER LIKE " + quoted(prefix + "%") << "OWNER"
            << matching([&](const auto &a) { return a.owner.startsWith(prefix); },
                        [](const auto &a) { return a.owner; });
        QTest::newRow("pin") << "PIN_NUM = " + quoted(account.pin) << "PIN_NUM"
                             << matching([&](const auto &a) { return a.pin == account.pin; },
                                         [](const auto &a) { return a.pin; });
        // A REID is expected to name exactly one account, so the list is written out; the pin row
        // above goes through all accounts instead.
        QTest::newRow("reid") << "REID = " + quoted(account.reid) << "REID"
                              << QStringList{account.reid};
        QTest::newRow("nothing") << "REID = ''"
                                 << "REID" << QStringList{};
        // A clause of the longest length served: 10,000 bytes, as the broker passes them.
        QString longest = "REID = " + quoted(account.reid);
        // The added term is 13 characters long and matches no account, so the result stays the
        // same. Terms go on while one more fits, and the spaces below, 12 at most, bring the
        // clause to exactly 10,000.
        while (longest.size() + 13 <= 10000)
            longest += " OR REID = ''";
        longest += QString(10000 - longest.size(), ' ');
        QTest::newRow("10,000 bytes") << longest << "REID" << QStringList{account.reid};
    }
    void searchFindsTheAccountsOfEachClauseForm()
    {
        QFETCH(QString, where);
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        // Asks for the row's clause and sort. Rows sorted by PIN_NUM or REID are compared in reply
        // order, the others by the branch below.
        const Outcome out = search(where, sort);
        QVERIFY2(out.ok, qPrintable(out.fault.faultString));
        QStringList got = reidsOf(out.body);
        if (sort == "OWNER" || sort == "SITE_ADDRESS") {
            // Equal sort keys may come in either order: compare as sets, check the sort order.
            QStringList keys;
            // The sort column and the record's field have different names: SITE_ADDRESS is read
            // back from address.
            for (const amf::Value &v : out.body.list())
                keys << v[sort == "OWNER" ? "owner" : "address"].toString();
            QStringList sorted = keys;
            std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
                return a.toUtf8() < b.toUtf8(); // SQLite's binary collation
            });
            // This is the check on order; after it both lists are sorted, so that the final
            // comparison is about content alone.
            QCOMPARE(keys, sorted);
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
        }
        QCOMPARE(got, expected);
    }

    // Looks at the record as it was sent: its class name, its kind and a few fields against the
    // source account.
    void accountsArriveAsTypedRecords()
    {
        const County::Account &a = county().accounts[3];
        const Outcome out = search("REID = " + quoted(a.reid), "REID");
        QVERIFY(out.ok);
        const amf::Value record = out.body.list().value(0);
        QCOMPARE(record.object()->className, QString("com.brisvel.property.ReaAccount"));
        // A sealed object: its members are fixed by its class, as opposed to AMF's dynamic
        // objects, which may carry extra ones.
        QVERIFY(!record.object()->dynamic);
        QCOMPARE(record["owner"].toString(), a.owner);
        QCOMPARE(record["address"].toString(), a.address);
        QCOMPARE(record["pin"].toString(), a.pin);
        QCOMPARE(record["pinExt"].toString(), a.pinExt);
        // The list comes wrapped in a collection object, and list() reaches the items through it.
        QCOMPARE(out.body.object()->className, QString("flex.messaging.io.ArrayCollection"));
    }

    void detailsCarryAllFieldsWithTheirTypes()
    {
        // An account with a sale date and one without, to see both a date and a null.
        const County::Account *sold = nullptr, *unsold = nullptr;
        for (const County::Account &a : county().accounts) {
            // The space in the details PIN is asked for so that the comparison below also covers a
            // PIN with spacing inside.
            if (!sold && a.saleDate && a.detailsPin.contains(' '))
                sold = &a;
            if (!unsold && !a.saleDate)
                unsold = &a;
        }
        QVERIFY(sold && unsold);
        const Outcome out = call("GetRealEstateDetails", {sold->reid});
        QVERIFY(out.ok);
        const amf::Value d = out.body.list().value(0);
        QCOMPARE(d.object()->className, QString("com.brisvel.property.ReaDetails"));
        // A field added to or dropped from the record changes this count, even if none of the
        // checks below reads it.
        QCOMPARE(d.object()->members.size(), 27);
        QCOMPARE(d["saleDate"].type(), amf::Type::Date);
        QCOMPARE(d["saleDate"].toDateTime(), *sold->saleDate);
        QCOMPARE(d["pin"].toString(), sold->detailsPin);
        QCOMPARE(d["yearBuilt"].toInt(), sold->yearBuilt);
        // AMF3 has separate integer and double types, and a whole amount such as 250000 could
        // travel as either, so the type is checked apart from the value.
        QCOMPARE(d["totalVal"].type(), amf::Type::Double);
        QCOMPARE(d["totalVal"].toDouble(), sold->totalVal);
        QCOMPARE(d["salePrice"].toInt(), sold->salePrice);
        QCOMPARE(d["deedAcres"].toDouble(), sold->deedAcres);
        // Without a sale the date must be null and not some default date, while the price is a
        // plain 0.
        const Outcome none = call("GetRealEstateDetails", {unsold->reid});
        QVERIFY(none.body.list().value(0)["saleDate"].isNull());
        QCOMPARE(none.body.list().value(0)["salePrice"].toInt(), 0);
    }

    // Takes each argument from an existing record, so each of these calls has at least one thing
    // to find.
    void deedsPhotosAndAddresses()
    {
        const County::Deed &deed = county().deeds[1];
        const Outcome deeds = call("GetDeeds", {deed.reid});
        QVERIFY(deeds.ok);
        int expected = 0;
        // The comparison adds 1 for each deed with the same REID and 0 for the rest, as one
        // account may have several deeds.
        for (const County::Deed &d : county().deeds)
            expected += d.reid == deed.reid;
        QCOMPARE(deeds.body.list().size(), expected);
        const amf::Value first = deeds.body.list()[0];
        QCOMPARE(first.object()->className, QString("com.brisvel.property.Deed"));
        // Only the presence of the members is checked here, not their values.
        for (const char *member : {"deedBook", "bomDocNum", "deedPage", "deedDate", "deedDocNum"})
            QVERIFY2(first.object()->contains(member), member);

        const County::Photo &photo = county().photos[0];
        const Outcome photos = call("GetPhotos", {photo.reid});
        QCOMPARE(photos.body.list()[0].object()->className, QString("com.brisvel.property.Photo"));
        QCOMPARE(photos.body.list()[0]["imageName"].toString(), photo.imageName);

        // This operation is asked by PIN, while the others here are asked by REID.
        const County::CityAddress &point = county().cityAddresses[0];
        const Outcome city = call("GetBrisvelAddresses", {point.pin});
        QCOMPARE(city.body.list()[0].object()->className,
                 QString("com.brisvel.property.BrisvelAddress"));
        QCOMPARE(city.body.list()[0]["address"].toString(), point.address);

        const Outcome tarv = call("GetTarvAddresses", {county().accounts[0].reid});
        QCOMPARE(tarv.body.list()[0].object()->className,
                 QString("com.brisvel.property.TarvAddress"));
        QCOMPARE(call("GetDeeds", {QString()}).body.list().size(),
                 0); // an empty REID finds nothing
    }

    // The clauses fall into groups: SQL that reaches beyond the account data, SQL that would run
    // or grow without bounds, text that does not parse or names no known column, and a clause that
    // is too long. All must end in the same fault.
    void refusedOrFailingClausesGiveFaults_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("sort");
        QTest::newRow("second statement") << "1=1; DELETE FROM accounts"
                                          << "REID";
        QTest::newRow("another table") << "REID IN (SELECT REID FROM accounts)"
                                       << "REID";
        // No column of the other table is read, so a rule that looked at column names alone would
        // let it through.
        QTest::newRow("another table, no column") << "EXISTS (SELECT 1 FROM deeds)"
                                                  << "REID";
        QTest::newRow("schema") << "REID = (SELECT sql FROM sqlite_master)"
                                << "REID";
        QTest::newRow("function") << "load_extension('libc.so.6') IS NULL"
                                  << "REID";
        QTest::newRow("pragma function")
            << "REID IN (SELECT name FROM pragma_table_info('accounts'))"
            << "REID";
        // The inner query has no end condition, so left alone it would count for ever.
        QTest::newRow("recursion") << "REID IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT "
                                      "x + 1 FROM c) SELECT x FROM c)"
                                   << "REID";
        // Three copies of the view with nothing to join them on give the cube of its rows: 2,000
        // rows would make 8,000 million combinations, and the comparison matches none that could
        // end the search early.
        QTest::newRow("runaway join") << "EXISTS (SELECT 1 FROM ACCOUNTS_V X, ACCOUNTS_V Y, "
                                         "ACCOUNTS_V Z WHERE X.REID || Y.REID || Z.REID = 'x')"
                                      << "REID";
        // Each step of the clause doubles a text: few steps, a huge text per row.
        QString doubling = "A.REID || 'a'";
        // Each round turns every 'a' into two, so after 26 rounds the single letter added above
        // has become 2^26, or 67,108,864, letters.
        for (int i = 0; i < 26; ++i)
            doubling = "REPLACE(" + doubling + ", 'a', 'aa')";
        QTest::newRow("runaway text") << "LENGTH(" + doubling + ") = 5"
                                      << "REID";
        // The apostrophe is not doubled, so the literal ends after the O and the rest is no valid
        // SQL.
        QTest::newRow("syntax") << "OWNER = 'O'NEIL'"
                                << "OWNER";
        // Here the condition is fine and the sort argument is what must be refused.
        QTest::newRow("sort expression") << "1=1"
                                         << "REID; DROP TABLE accounts";
        QTest::newRow("unknown column") << "NO_SUCH = 1"
                                        << "REID";
        // Nine characters and 9,992 spaces make 10,001, one more than the longest clause that
        // searchFindsTheAccountsOfEachClauseForm expects to be served.
        QTest::newRow("longer than 10,000 bytes") << "REID = ''" + QString(9992, ' ') << "REID";
    }
    void refusedOrFailingClausesGiveFaults()
    {
        QFETCH(QString, where);
        QFETCH(QString, sort);
        const Outcome out = search(where, sort);
        QVERIFY(!out.ok);
        // The code is compared because a call that merely timed out would also leave ok false.
        QCOMPARE(out.fault.faultCode, QString("Server.Processing"));
        QVERIFY(!out.fault.faultString.isEmpty());
        // The service still answers afterwards, with its data intact.
        const County::Account &a = county().accounts[0];
        // Finding the first account again shows that neither the DELETE nor the DROP took effect
        // and that a stopped query does not block the next one.
        QCOMPARE(reidsOf(search("REID = " + quoted(a.reid), "REID").body), QStringList{a.reid});
    }

    void unknownOperationsAndDestinationsFault()
    {
        QCOMPARE(call("DropEverything", {}).fault.faultCode, QString("Server.ResourceUnavailable"));
        // A known operation with the wrong number of arguments gets the same code as an unknown
        // one.
        QCOMPARE(call("GetDeeds", {"1", "2"}).fault.faultCode,
                 QString("Server.ResourceUnavailable"));
        channel->setDestination("Elsewhere");
        const Outcome out = call("GetDeeds", {"1"});
        // Put back before the checks, because a failing QVERIFY leaves the function at once and
        // the later tests would call the wrong destination.
        channel->setDestination("PropertyService");
        QVERIFY(!out.ok);
        QVERIFY(out.fault.faultString.contains("Elsewhere"));
    }

    void sessionsAreTiedToTheCookie()
    {
        // A second client without the first one's cookie cannot borrow its client id.
        QNetworkAccessManager other;
        // The request is built by hand, since the channel would send it through its own network
        // manager and therefore with its cookie.
        QNetworkRequest req(channel->requestUrl());
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-amf");
        amf::Packet p;
        // The message carries the id of the first client, while the manager that posts it has an
        // empty cookie jar.
        const amf::Value message = amf::messages::remotingMessage("PropertyService", "GetDeeds",
                                                                  {QString("1")}, channel->dsId());
        auto array = std::make_shared<amf::Array>(QList<amf::Value>{message});
        // "/1" is the name the answer is to be addressed to; the server adds "/onStatus" for a
        // fault, as checked below.
        p.bodies.append({"null", "/1", amf::Value(array)});
        QNetworkReply *reply = other.post(req, amf::Encoder::encodePacket(p));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        const auto packet = amf::Decoder::decodePacket(reply->readAll());
        reply->deleteLater();
        QVERIFY(packet.ok());
        QCOMPARE(packet.value.bodies[0].targetUri, QString("/1/onStatus"));
        QCOMPARE(packet.value.bodies[0].value["faultCode"].toString(),
                 QString("Server.Processing.DuplicateSessionDetected"));
        // With an empty id the exchange above would have shown nothing about a borrowed one.
        QVERIFY(!channel->dsId().isEmpty());
    }

    // All rows claim the AMF content type, so the body or the method alone must lead to the
    // refusal: 400 for a body that is no packet, 405 for a GET.
    void nonAmfRequestsGetNoAmfAnswer_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("text") << QByteArray("POST") << QByteArray("hello") << 400;
        QTest::newRow("empty") << QByteArray("POST") << QByteArray() << 400;
        QTest::newRow("get") << QByteArray("GET") << QByteArray() << 405;
    }
    void nonAmfRequestsGetNoAmfAnswer()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QNetworkRequest req(channel->requestUrl());
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-amf");
        // sendCustomRequest takes the method as data, so one test body serves both POST and GET.
        QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        reply->deleteLater();
    }
    void theAppsRecordsDecodeTheReplies()
    {
        // The app's own record types, filled by the client's typed decoding.
        ReaAccount::_initRemoteClassAlias();
        // The aliases are registered before the call, so that the app's types are known when the
        // reply is decoded.
        ReaDetails::_initRemoteClassAlias();
        channel->setTypedReplies(true);
        const County::Account *a = nullptr;
        // The account must have a sale date, no third address line and a land value other than 0,
        // so that a filled optional, an empty one and a number that is no default are all seen.
        for (const County::Account &candidate : county().accounts)
            if (!a && candidate.saleDate && candidate.mailAddress3.isNull() &&
                candidate.landVal != 0)
                a = &candidate;
        QVERIFY(a);
        const Outcome out = call("GetRealEstateDetails", {a->reid});
        // Switched back before the first check, since a failing check would return and leave the
        // channel typed for whatever runs next.
        channel->setTypedReplies(false);
        QVERIFY(out.ok);
        // The cast gives null unless the decoder really made a ReaDetails, so a generic object
        // fails on the next line.
        const auto details =
            std::dynamic_pointer_cast<ReaDetails>(out.body.list().value(0).object()->instance());
        QVERIFY(details);
        QCOMPARE(details->reid(), std::optional<QString>(a->reid));
        QCOMPARE(details->owner(), std::optional<QString>(a->owner));
        QCOMPARE(details->pin(), std::optional<QString>(a->detailsPin));
        // A null on the wire must become an empty optional, not an empty text.
        QVERIFY(!details->mailAddress3());
        QCOMPARE(details->landVal(), a->landVal);
        QCOMPARE(details->heatArea(), a->heatArea);
        QVERIFY(details->saleDate());
        QCOMPARE(*details->saleDate(), *a->saleDate);
    }
};

QTEST_MAIN(TestCountyRemoting)
#include "tst_county_remoting.moc"
