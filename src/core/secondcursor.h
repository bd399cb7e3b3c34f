#pragma once
// A second cursor (ClientDataSet1b on the contacts, ClientDataSet2b on the appointments)
// pointed at a live table's file for one task: opened on the file as last saved with the
// index "ID", closed again (and put back as it was) when the task ends, also when it ends
// in an error.

#include "clientdataset.h"

#include <QFileInfo>

namespace quillet {

class SecondCursor {
public:
    SecondCursor(ClientDataSet *cursor, const QString &file)
        : m_cursor(cursor), m_oldFile(cursor->fileName()), m_oldIndex(cursor->indexFieldNames())
    {
        if (m_cursor->active())
            m_cursor->close();
        m_cursor->setFileName(file);
        m_cursor->setIndexFieldNames(QStringLiteral("ID"));
        // A file never saved yet holds no records.
        if (QFileInfo::exists(file))
            m_cursor->open();
    }
    ~SecondCursor()
    {
        try {
            m_cursor->close();
        } catch (...) {
            // Nothing was changed through the cursor, so nothing is lost.
        }
        if (!m_cursor->active()) {
            m_cursor->setFileName(m_oldFile);
            m_cursor->setIndexFieldNames(m_oldIndex);
        }
    }
    SecondCursor(const SecondCursor &) = delete;
    SecondCursor &operator=(const SecondCursor &) = delete;

    // Makes the record with this ID current; false when the file has none.
    bool find(int id) { return m_cursor->active() && m_cursor->locate(QStringLiteral("ID"), {id}); }
    ClientDataSet &table() { return *m_cursor; }

private:
    ClientDataSet *m_cursor;
    QString m_oldFile;
    QString m_oldIndex;
};

} // namespace quillet
