#include "savefile.h"

#include <QRegularExpression>

namespace quillet {

namespace {

SaveFault &injectedFault()
{
    static SaveFault fault;
    return fault;
}

} // namespace

void setSaveFaultForTests(const SaveFault &fault)
{
    injectedFault() = fault;
}

bool commitSaveFile(QSaveFile &file, QString *error)
{
    auto failed = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    const SaveFault &fault = injectedFault();
    if ((fault.failAfterBytes >= 0 && file.pos() > fault.failAfterBytes) || fault.failCommit) {
        if (error)
            *error = fault.failCommit ? QStringLiteral("Cannot commit the file (injected fault)")
                                      : QStringLiteral("No space left on device (injected fault)");
        file.cancelWriting();
        return false;
    }
    // A write error or a failed flush does not always stop commit() from renaming a short
    // file over the old one; both are checked first.
    if (file.error() != QFileDevice::NoError || !file.flush() || file.error() != QFileDevice::NoError)
        return failed();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file, error);
}

bool isSaveTemporaryOf(const QString &fileName, const QString &target)
{
    // QTemporaryFile's pattern for QSaveFile: the target's name, a dot and six characters.
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    return fileName.size() == target.size() + 7 && fileName.startsWith(target) &&
           suffix.match(QStringView(fileName).mid(target.size())).hasMatch();
}

} // namespace quillet
