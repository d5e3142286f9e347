import type { Theme } from '../store';
import { runBlockPass } from './blockPass';
import { failureMessage } from './errorBlock';
import { followChartLink } from './followChartLink';
import { loadVegaEmbed, type EmbedFunction } from './loadVegaEmbed';
import { refusalMessage, refusingLoader } from './refusingLoader';
import { showVegaError } from './showVegaError';
import { vegaTheme } from './vegaTheme';

const CLAIMED = 'data-vega-claimed';
const RENDERED = 'data-vega-rendered';
const KINDS = ['code.language-vega-lite', 'code.language-vega'];
const CHART_BLOCKS = {
  pending: KINDS.map((kind) => `${kind}:not([${RENDERED}])`).join(', '),
  unclaimed: KINDS.map((kind) => `${kind}:not([${RENDERED}]):not([${CLAIMED}])`).join(', '),
  claimed: CLAIMED,
};

type ChartMode = 'vega' | 'vega-lite';

function modeOf(code: Element): ChartMode {
  return code.classList.contains('language-vega') ? 'vega' : 'vega-lite';
}

function chartOf(source: string, mode: ChartMode): HTMLDivElement {
  const chart = document.createElement('div');
  chart.className = 'vega-chart';
  chart.setAttribute(RENDERED, '1');
  chart.setAttribute('data-vega-source', source);
  chart.setAttribute('data-vega-mode', mode);
  return chart;
}

// A specification may carry embedding options of its own, which the embedder would let
// override the page's: an action menu that opens other windows, a renderer, compiled
// expressions. Only the page sets them.
function withoutEmbedOptions(spec: unknown): unknown {
  const usermeta = (spec as { usermeta?: unknown } | null)?.usermeta;
  if (typeof usermeta === 'object' && usermeta !== null) {
    delete (usermeta as { embedOptions?: unknown }).embedOptions;
  }
  return spec;
}

async function drawChart(
  embed: EmbedFunction,
  code: Element,
  target: Element,
  source: string,
  theme: Theme,
  isCancelled: () => boolean,
): Promise<void> {
  const mode = modeOf(code);
  let spec: unknown;
  try {
    spec = JSON.parse(source);
  } catch (error) {
    showVegaError(target, source, `Invalid JSON: ${failureMessage(error)}`);
    return;
  }
  const chart = chartOf(source, mode);
  target.replaceWith(chart);

  // Nothing is fetched; a chart that named something to load is shown as failed, also
  // when it asks only after it has been drawn.
  let refused: string | null = null;
  let drawn = false;
  const loader = refusingLoader({
    refused(url) {
      refused ??= url;
      if (drawn && !isCancelled() && chart.isConnected) {
        showVegaError(chart, source, refusalMessage(url));
      }
    },
    followed: (href) => followChartLink(chart, href),
  });
  const chartTheme = vegaTheme(theme);
  try {
    await embed(chart, withoutEmbedOptions(spec) as object, {
      mode,
      actions: false,
      renderer: 'svg',
      ...(chartTheme === undefined ? {} : { theme: chartTheme }),
      loader,
      // Expressions are interpreted, so charts need no eval.
      ast: true,
    });
    if (refused !== null) throw new Error(refusalMessage(refused));
  } catch (error) {
    if (isCancelled() || !chart.isConnected) return;
    showVegaError(chart, source, failureMessage(error));
  } finally {
    drawn = true;
  }
}

/**
 * Draws every pending chart block of the container, one after another, in place of its
 * target. Rejects, before claiming anything, when the embedder cannot be loaded.
 */
export function renderVegaBlocks(
  container: HTMLElement,
  theme: Theme,
  isCancelled: () => boolean = () => false,
): Promise<void> {
  return runBlockPass(container, CHART_BLOCKS, isCancelled, loadVegaEmbed, (embed, ...block) =>
    drawChart(embed, ...block, theme, isCancelled),
  );
}
