import { describe, expect, it } from 'vitest';
import { delimitedReader } from './delimitedReader';

describe('reading delimited chart data', () => {
  it.each([
    [
      'a header line and rows',
      ',',
      'a,b\nx,1\ny,2\n',
      {},
      [
        { a: 'x', b: '1' },
        { a: 'y', b: '2' },
      ],
    ],
    [
      'quoted cells',
      ',',
      'a,b\n"x, y","say ""hi""\nthere"\n',
      {},
      [{ a: 'x, y', b: 'say "hi"\nthere' }],
    ],
    ['missing cells', ',', 'a,b,c\n1\n', {}, [{ a: '1', b: '', c: '' }]],
    ['tabs', '\t', 'a\tb\n1\t2', {}, [{ a: '1', b: '2' }]],
    [
      'column names given apart',
      ',',
      '1,2\n3,4',
      { header: ['a', 'b'] },
      [
        { a: '1', b: '2' },
        { a: '3', b: '4' },
      ],
    ],
    ['a delimiter of the format', undefined, 'a|b\n1|2', { delimiter: '|' }, [{ a: '1', b: '2' }]],
    ['a header line alone', ',', 'a,b\n', {}, []],
  ])('%s', (_, delimiter, text, format, records) => {
    expect(delimitedReader(delimiter)(text, format)).toEqual(records);
  });

  it('needs a delimiter', () => {
    expect(() => delimitedReader()('a|b', {})).toThrow('Delimited data needs a delimiter');
  });
});
