// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { warmDocumentFonts } from './fontWarmup';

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
});
