-- The Word report of the group "Документы": the articles of each rubric in a table, numbered, with their
-- authors, filled into the RTF layout articles_by_rubric.rtf (report files in db/demo/reports) and opened
-- in the desktop's word processor.
insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings, Confirm) values
  (360, 40, 'Статьи по рубрикам', 'TWordEngine', 4, 'articles_by_rubric.xml', null, null, false);

select qv_sync_all_identities();
