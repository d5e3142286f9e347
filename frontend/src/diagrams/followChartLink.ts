/**
 * Follows a chart's link the way a document link is followed: as a click on a link inside the
 * chart, which the document's click handling sees and judges by its rules. The link itself
 * never navigates, whether or not anyone handles the click.
 */
export function followChartLink(chart: Element, href: string): void {
  if (!chart.isConnected) return;
  const link = document.createElement('a');
  link.setAttribute('href', href);
  link.hidden = true;
  link.addEventListener('click', (event) => event.preventDefault());
  chart.append(link);
  try {
    link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
  } finally {
    link.remove();
  }
}
