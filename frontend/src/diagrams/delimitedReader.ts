import { dsvFormat } from 'd3-dsv';

interface DelimitedFormat {
  delimiter?: string;
  /** Column names, when the text has no header line of its own. */
  header?: string[];
}

export interface ChartDataReader {
  (data: unknown, format?: DelimitedFormat): Record<string, string>[];
  responseType: 'text';
}

/**
 * A reader of delimited text (CSV, TSV or another delimiter) into one record per line, as
 * the embedder's own reader gives. That one compiles its row converter as code, which the
 * page's policy refuses; this one builds each record directly.
 */
export function delimitedReader(delimiter?: string): ChartDataReader {
  const read = (data: unknown, format: DelimitedFormat = {}) => {
    const separator = delimiter ?? format.delimiter;
    if (separator === undefined) throw new Error('Delimited data needs a delimiter');
    const rows = dsvFormat(separator).parseRows(String(data));
    const columns = format.header ?? rows.shift() ?? [];
    return rows.map((row) => Object.fromEntries(columns.map((name, i) => [name, row[i] ?? ''])));
  };
  return Object.assign(read, { responseType: 'text' as const });
}
