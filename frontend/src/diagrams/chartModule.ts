// The chart module, loaded on demand: the embedder, with delimited inline data read without
// evaluated code.
import embed, { vega } from 'vega-embed';
import { delimitedReader, type ChartDataReader } from './delimitedReader';

const registry = vega as unknown as { formats(name: string, reader: ChartDataReader): void };
registry.formats('csv', delimitedReader(','));
registry.formats('tsv', delimitedReader('\t'));
registry.formats('dsv', delimitedReader());

export default embed;
