// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/ScreenReader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace sorelume {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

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
        QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kPropertiesInterface,
                                                          QStringLiteral("Get"));
        get << kStatusInterface << kProperty;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            const QDBusPendingReply<QDBusVariant> reply = *call;
            if (!reply.isError() && !changedSinceStart_)
                running_ = reply.value().variant().toBool();
            call->deleteLater();
        });
    }

    bool running() const override { return running_; }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface != kStatusInterface || !changed.contains(kProperty))
            return;
        running_ = changed.value(kProperty).toBool();
        changedSinceStart_ = true;
    }

private:
    bool running_ = false;
    bool changedSinceStart_ = false;
};

} // namespace

std::unique_ptr<ScreenReaderStatus> makeAtSpiScreenReaderStatus()
{
    return std::make_unique<AtSpiScreenReaderStatus>();
}

} // namespace sorelume

#include "ScreenReader.moc"
