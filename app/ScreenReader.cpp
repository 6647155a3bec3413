// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/ScreenReader.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QVariantMap>

namespace sorelume {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kBusInterface = QStringLiteral("org.a11y.Bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The registry of the accessibility bus keeps which client listens to which
// event.
const QString kRegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kRegistryInterface = QStringLiteral("org.a11y.atspi.Registry");
const QString kConnectionName = QStringLiteral("sorelume-screen-reader-watch");
constexpr int kStartTimeoutMs = 300;

// A client that follows the focus of other programs reads them aloud or in
// Braille: a screen reader, also one the desktop's flag does not know of
// (started by hand, or on a desktop whose autostart does not set it).
// The registry keeps an event as "Object:StateChanged:Focused" for the
// listener's "object:state-changed:focused".
bool followsFocus(QString event)
{
    event = event.toLower().remove(QLatin1Char('-'));
    return event == QLatin1String("focus:") || event.startsWith(QLatin1String("object:statechanged:focused")) ||
           event == QLatin1String("object:statechanged:") || event == QLatin1String("object:") ||
           event == QLatin1String("object:statechanged");
}

class AtSpiScreenReaderStatus final : public ScreenReaderStatus {
    Q_OBJECT
public:
    AtSpiScreenReaderStatus()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        bus.connect(kService, kPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        // Read at once, so that a message box at start-up already knows
        // whether a screen reader will read it; a bus that does not answer
        // soon leaves the status unknown (false) until it changes.
        QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kPropertiesInterface,
                                                          QStringLiteral("Get"));
        get << kStatusInterface << kProperty;
        const QDBusMessage flag = bus.call(get, QDBus::Block, kStartTimeoutMs);
        if (flag.type() == QDBusMessage::ReplyMessage && !flag.arguments().isEmpty())
            flag_ = flag.arguments().first().value<QDBusVariant>().variant().toBool();
        // The accessibility bus: its address, then its registry.
        const QDBusMessage address = bus.call(
            QDBusMessage::createMethodCall(kService, kPath, kBusInterface, QStringLiteral("GetAddress")),
            QDBus::Block, kStartTimeoutMs);
        if (address.type() == QDBusMessage::ReplyMessage && !address.arguments().isEmpty())
            watchRegistry(address.arguments().first().toString());
    }

    ~AtSpiScreenReaderStatus() override
    {
        if (registryWatched_)
            QDBusConnection::disconnectFromBus(kConnectionName);
    }

    bool running() const override { return flag_ || focusFollowers_ > 0; }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface != kStatusInterface || !changed.contains(kProperty))
            return;
        flag_ = changed.value(kProperty).toBool();
    }

    void listenersChanged()
    {
        auto* watcher = new QDBusPendingCallWatcher(registry_.asyncCall(listenersQuery()), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            if (!done->isError())
                countFollowers(done->reply());
            done->deleteLater();
        });
    }

private:
    static QDBusMessage listenersQuery()
    {
        return QDBusMessage::createMethodCall(kRegistryService, kRegistryPath, kRegistryInterface,
                                              QStringLiteral("GetRegisteredEvents"));
    }

    void watchRegistry(const QString& address)
    {
        if (address.isEmpty())
            return;
        registry_ = QDBusConnection::connectToBus(address, kConnectionName);
        registryWatched_ = true;
        if (!registry_.isConnected())
            return;
        for (const char* signal : {"EventListenerRegistered", "EventListenerDeregistered"})
            registry_.connect(kRegistryService, kRegistryPath, kRegistryInterface, QLatin1String(signal), this,
                              SLOT(listenersChanged()));
        countFollowers(registry_.call(listenersQuery(), QDBus::Block, kStartTimeoutMs));
    }

    void countFollowers(const QDBusMessage& reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        int followers = 0;
        const auto events = reply.arguments().first().value<QDBusArgument>();
        events.beginArray();
        while (!events.atEnd()) {
            QString client;
            QString event;
            events.beginStructure();
            events >> client >> event;
            events.endStructure();
            if (followsFocus(event))
                ++followers;
        }
        events.endArray();
        focusFollowers_ = followers;
    }

    bool flag_ = false;
    int focusFollowers_ = 0;
    QDBusConnection registry_{QString()};
    bool registryWatched_ = false;
};

} // namespace

std::unique_ptr<ScreenReaderStatus> makeAtSpiScreenReaderStatus()
{
    return std::make_unique<AtSpiScreenReaderStatus>();
}

} // namespace sorelume

#include "ScreenReader.moc"
