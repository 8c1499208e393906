#pragma once

class KqrGrid;
class Query;

// Grid exports to Excel worksheets. Each asks for a file name, writes the
// titles of the grid's visible columns in row 0 and every row of the dataset
// below them, each cell in the sheet column of its grid column, then says
// "数据导出完毕！" and opens the file's folder. The dataset's first row is
// current afterwards. A closed or empty dataset, or a cancelled dialog, does
// nothing. Throws AppError when the file cannot be written.
void ExportGridEhToXls(Query *dataset, KqrGrid *grid);
void ExportDbGridToXls(Query *dataset, KqrGrid *grid);
// Leaves out the grid's first column (the row number "序号" of the lists);
// sheet column 0 stays empty.
void ExportDbGridToXlsFromColumn1(Query *dataset, KqrGrid *grid);
