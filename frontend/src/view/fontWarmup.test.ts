// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { MATH_FACES, warmDocumentFonts } from './fontWarmup';

describe('warmDocumentFonts', () => {
  afterEach(() => vi.restoreAllMocks());

  it('lays its sample out where nothing looking for the content finds it, for a frame', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) =>
      frames.push(callback),
    );
    const parent = document.createElement('div');
    document.body.append(parent);
    warmDocumentFonts(parent);
    expect(parent.childElementCount).toBe(1);
    expect(document.querySelector('.markdown-body, h1, code')).toBeNull();
    await Promise.resolve();
    frames.shift()!(0);
    expect(parent.childElementCount).toBe(1); // still there for the frame that lays it out
    frames.shift()!(0);
    expect(parent.childElementCount).toBe(0);
  });

  // A face the style sheet does not declare loads nothing, silently.
  it('loads only math faces that the math style sheet declares', () => {
    const styles = readFileSync(
      resolve(__dirname, '../../node_modules/katex/dist/katex.min.css'),
      'utf8',
    );
    const declared = [...styles.matchAll(/@font-face\{([^}]*)\}/g)].map(([, rule]) => {
      const property = (name: string) => new RegExp(`${name}:([^;]+)`).exec(rule)?.[1];
      return `${property('font-style')} ${property('font-weight')} ${property('font-family')}`;
    });
    const wanted = MATH_FACES.map((face) => {
      const words = face.split(' ');
      const style = words.includes('italic') ? 'italic' : 'normal';
      const weight = words.includes('bold') ? '700' : '400';
      return `${style} ${weight} ${words[words.length - 1]}`;
    });
    expect(declared).toEqual(expect.arrayContaining(wanted));
  });
});
