/*
 * The MPRIS adaptors forward D-Bus calls to their MprisService. Property reads come from its
 * stored state, and method calls become its request signals. SetVolume, Next, Previous and OpenUri
 * add a check or a conversion on the way.
 */
#include "desktop/MprisAdaptors.h"

#include "desktop/MprisService.h"
#include "catalogue/StreamAddress.h"

#include <cmath>

// The service is the QObject parent, so the adaptor goes with it and is exported when the service
// object is registered with ExportAdaptors.
MprisRootAdaptor::MprisRootAdaptor(MprisService* s)
    : QDBusAbstractAdaptor(s)
    , service(s)
{
}

void MprisRootAdaptor::Raise() { emit service->raiseRequested(); }
void MprisRootAdaptor::Quit() { emit service->quitRequested(); }
// Advertises the same scheme list that Check accepts as network streams.
QStringList MprisRootAdaptor::SupportedUriSchemes() const { return streamaddress::NetworkSchemes(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* s)
    : QDBusAbstractAdaptor(s)
    , service(s)
{
}

QString MprisPlayerAdaptor::PlaybackStatus() const { return service->PlaybackStatus(); }
QVariantMap MprisPlayerAdaptor::Metadata() const { return service->Metadata(); }
double MprisPlayerAdaptor::Volume() const { return service->Volume(); }

void MprisPlayerAdaptor::SetVolume(double volume)
{
    // NaN and values beyond the range are held to it.
    const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    // Scaled to the service's 0..100 percent and rounded: 0.456 becomes 46. The request is emitted
    // even when it equals the current volume.
    emit service->volumeRequested(static_cast<int>(std::lround(clamped * 100)));
}

void MprisPlayerAdaptor::Pause() { emit service->pauseRequested(); }
void MprisPlayerAdaptor::PlayPause() { emit service->playPauseRequested(); }
void MprisPlayerAdaptor::Stop() { emit service->stopRequested(); }
void MprisPlayerAdaptor::Play() { emit service->playRequested(); }
bool MprisPlayerAdaptor::CanZap() const { return service->CanZap(); }
// Asked while there is nothing to zap through, they do nothing: a remote
// control that sees CanGoNext false expects no effect.
void MprisPlayerAdaptor::Next()
{
    if (service->CanZap())
        emit service->nextRequested();
}
void MprisPlayerAdaptor::Previous()
{
    if (service->CanZap())
        emit service->previousRequested();
}

// RequestOpen drops anything that is not a network stream, so a remote cannot open local files or
// demo names this way.
void MprisPlayerAdaptor::OpenUri(const QString& uri) { service->RequestOpen(uri); }
