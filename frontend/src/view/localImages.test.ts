// @vitest-environment jsdom
import { expect, it, vi } from 'vitest';
import { convertFileSrc } from '../host';
import { resolveLocalImages } from './localImages';

it('points local images at the local-file URL and leaves the rest', () => {
  const content = document.createElement('div');
  const sources = [
    'pictures/a%20b.png',
    'C:/pictures/a.png',
    'https://example.com/a.png',
    'httpdocs/a.png',
    'data:image/png;base64,AAAA',
    '',
    'blob:xyz',
  ];
  content.innerHTML = sources.map((src) => `<img src="${src}">`).join('') + '<img alt="none">';
  resolveLocalImages(content, '/home/u/doc.md', convertFileSrc);
  expect([...content.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
    convertFileSrc('/home/u/pictures/a b.png'),
    convertFileSrc('C:/pictures/a.png'),
    'https://example.com/a.png',
    'httpdocs/a.png',
    'data:image/png;base64,AAAA',
    '',
    'blob:xyz',
    null,
  ]);
});

it('warns about a source it cannot convert and goes on with the next', () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  const content = document.createElement('div');
  content.innerHTML = '<img src="bad.png"><img src="good.png">';
  resolveLocalImages(content, '/d/doc.md', (path) => {
    if (path.endsWith('bad.png')) throw new Error('no');
    return `local:${path}`;
  });
  expect([...content.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
    'bad.png',
    'local:/d/good.png',
  ]);
  expect(warn).toHaveBeenCalledWith('Could not convert image src', 'bad.png');
});

it('takes the source away from images on another machine', () => {
  const content = document.createElement('div');
  const sources = [
    '\\\\host\\share\\a.png',
    '//host/share/a.png',
    '%5C%5Chost%5Cshare%5Ca.png',
    'file://host/share/a.png',
    '\\\\?\\UNC\\host\\share\\a.png',
  ];
  content.innerHTML = sources.map((src) => `<img src="${src}">`).join('') + '<img src="a.png">';
  resolveLocalImages(content, '/home/u/doc.md', convertFileSrc);
  expect([...content.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
    ...sources.map(() => null),
    convertFileSrc('/home/u/a.png'),
  ]);
});
