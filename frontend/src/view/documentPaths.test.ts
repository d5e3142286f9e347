import { describe, expect, it } from 'vitest';
import { localPathOf, namesNetworkAddress } from './documentPaths';

describe('localPathOf', () => {
  it.each([
    // address, document, expected path
    ['pictures/a.png', '/home/u/notes/doc.md', '/home/u/notes/pictures/a.png'],
    ['./a.png', '/home/u/notes/doc.md', '/home/u/notes/a.png'],
    ['../img/a%20b.png', '/home/u/notes/doc.md', '/home/u/img/a b.png'],
    ['%C3%A4rger.png', '/home/u/doc.md', '/home/u/ärger.png'],
    ['other.md#part', '/home/u/doc.md', '/home/u/other.md'],
    ['other.md?x=1', '/home/u/doc.md', '/home/u/other.md'],
    ['sub/b.md', 'C:\\docs\\a.md', 'C:\\docs\\sub\\b.md'],
    ['..%5Cb.md', 'C:\\docs\\x\\a.md', 'C:\\docs\\b.md'],
    ['C:/pictures/a.png', '/home/u/doc.md', 'C:/pictures/a.png'],
    ['C:%5Cpictures%5Ca.png', null, 'C:\\pictures\\a.png'],
    ['/srv/a.png', null, '/srv/a.png'],
    ['file:///srv/a%20b.png', null, '/srv/a b.png'],
    ['file:///C:/x/a.png', null, 'C:/x/a.png'],
    ['file://localhost/srv/a.png', null, '/srv/a.png'],
    ['a.png', 'doc.md', 'a.png'],
    ['../../a.png', '/u/doc.md', '/a.png'],
    ['bad%zzescape.png', '/u/doc.md', '/u/bad%zzescape.png'],
  ])('%s in %s names %s', (address, documentPath, expected) => {
    expect(localPathOf(address, documentPath)).toBe(expected);
  });

  it.each([
    ['a relative address without a document', 'a.png', null],
    ['a web address', 'https://example.com/a.png', '/u/doc.md'],
    ['a protocol-relative address', '//example.com/a.png', '/u/doc.md'],
    ['another scheme', 'blob:abc', '/u/doc.md'],
    ['a file URL of another host', 'file://server/share/a.png', '/u/doc.md'],
    ['a bare fragment', '#top', '/u/doc.md'],
    ['a share', '\\\\host\\share\\a.png', null],
    ['a share, percent-encoded', '%5C%5Chost%5Cshare%5Ca.png', '/u/doc.md'],
    ['a share in long form', '\\\\?\\UNC\\host\\share\\a.png', null],
    ['a share with forward slashes, encoded', '%2F%2Fhost/share/a.png', '/u/doc.md'],
    ['a mixed share', '/\\host\\share\\a.md', '/u/doc.md'],
    ['a file URL naming a share', 'file:////host/share/a.png', '/u/doc.md'],
    ['a relative address in a document on a share', 'a.png', '\\\\host\\share\\doc.md'],
  ])('names no local file for %s', (_, address, documentPath) => {
    expect(localPathOf(address, documentPath)).toBeNull();
  });
});

describe('namesNetworkAddress', () => {
  it.each([
    ['\\\\host\\share\\a.png', true],
    ['//host/share/a.png', true],
    ['%5C%5Chost%5Cshare%5Ca.png', true],
    ['\\\\?\\UNC\\host\\share\\a.png', true],
    ['file://host/share/a.png', true],
    ['file:////host/share/a.png', true],
    ['file:///C:/a.png', false],
    ['C:\\a.png', false],
    ['/srv/a.png', false],
    ['pictures/a.png', false],
  ])('%s: %s', (address, expected) => {
    expect(namesNetworkAddress(address)).toBe(expected);
  });
});
