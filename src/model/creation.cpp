#include "creation.h"

#include "platform/dao/dao.h"

namespace tellora {

void CreateReadingsDatabase(const QString& fileName)
{
    // Built under a working name and put in place whole: a creation stopped
    // at any point leaves no file that can be neither opened nor made again.
    dao::DefaultWorkspace().BuildDatabase(
        fileName.toStdString(), DatabaseLocale, dao::dbVersion30, [](dao::Database& db) {
            dao::TableDef td = db.CreateTableDef(ReadingsTableName);
            std::vector<dao::Field> fields;
            for (const auto& f : ReadingFields)
                fields.push_back(td.CreateField(f.name, dao::FieldType::Text, f.size));
            for (const auto& f : fields)
                td.Fields.push_back(f);
            AddReadingsIndex(td);
            db.AppendTableDef(td);
        });
}

void AddReadingsIndex(dao::TableDef& td)
{
    dao::Index ix = td.CreateIndex(ReadingsIndexName);
    ix.Primary = true;
    ix.Unique = false;
    ix.Fields.push_back(ix.CreateField("Bdate"));
    ix.Fields.push_back(ix.CreateField("Btime"));
    td.Indexes.push_back(ix);
}

bool HasCurrentLayout(dao::Database& db)
{
    try {
        const dao::TableDef td = db.GetTableDef(ReadingsTableName);
        for (const auto& f : ReadingFields)
            if (!td.FindField(f.name)) return false;
        return td.FindIndex(ReadingsIndexName) != nullptr;
    } catch (const dao::Error&) {
        return false;
    }
}

} // namespace tellora
