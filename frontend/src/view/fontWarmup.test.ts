// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { warmDocumentFonts } from './fontWarmup';

describe('warmDocumentFonts', () => {
  afterEach(() => vi.restoreAllMocks());

  it('lays a sample out with the document rules for a frame, out of the way, then takes it away', () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) =>
      frames.push(callback),
    );
    const parent = document.createElement('div');
    warmDocumentFonts(parent);
    const sample = parent.firstElementChild as HTMLElement;
    expect(sample.classList.contains('markdown-body')).toBe(true);
    expect(sample.getAttribute('aria-hidden')).toBe('true');
    for (const kind of ['h1', 'h6', 'pre code', 'table td', '.katex .mathnormal'])
      expect(sample.querySelector(kind)).not.toBeNull();
    frames.shift()!(0);
    expect(parent.childElementCount).toBe(1); // still there for the frame that lays it out
    frames.shift()!(0);
    expect(parent.childElementCount).toBe(0);
  });
});
